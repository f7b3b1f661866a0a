// The byte classes and small string steps that the text readers share, and their walk over a
// text's lines: ASCII only, since the texts are read byte-wise whatever they are encoded in, and
// inline, since the scans call them per byte.
// Two kinds of space stand apart on purpose: a line of an RFC is indented with spaces and tabs
// only, while what comes from elsewhere (a quote, a header, a list's value) may hold any of the C
// whitespace bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text_chars {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool IsAlnum(char c) {
    return IsDigit(c) || IsUpper(c) || IsLower(c);
}

// The space within a line of an RFC.
constexpr bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

// The whitespace bytes of the C locale: space, tab, the line ends, form feed and vertical tab.
constexpr bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// s without the bytes that isSpace takes at either end.
template <typename IsSpace> constexpr std::string_view TrimIf(std::string_view s, IsSpace isSpace) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// The predicates go in as lambdas, each its own type, so that the trim inlines them rather than
// calling through a pointer.
constexpr std::string_view TrimSpaceOrTab(std::string_view s) {
    return TrimIf(s, [](char c) { return IsSpaceOrTab(c); });
}

constexpr std::string_view TrimWhitespace(std::string_view s) {
    return TrimIf(s, [](char c) { return IsWhitespace(c); });
}

// The digits and dots that open s, without the dots that end them: "4.2.10.  Title" gives
// "4.2.10", a heading's number as an anchor names it.
constexpr std::string_view LeadingNumber(std::string_view s) {
    std::size_t end = 0;
    while (end < s.size() && (IsDigit(s[end]) || s[end] == '.'))
        ++end;
    s = s.substr(0, end);
    while (!s.empty() && s.back() == '.')
        s.remove_suffix(1);
    return s;
}

// A copy with the ASCII capitals made small; every other byte, UTF-8 or not, is kept.
inline std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (IsUpper(c))
            c = static_cast<char>(c | 0x20);
    return out;
}

constexpr bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The text with every run of bytes that isSpace takes made one space, and none kept at either end.
template <typename IsSpace> std::string CollapseRuns(std::string_view text, IsSpace isSpace) {
    std::string out;
    out.reserve(text.size());
    bool space = false;
    for (const char c : text) {
        if (isSpace(c)) {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// A code point as UTF-8. The caller has made it a character: a surrogate or a value above U+10FFFF
// is written as its bit pattern says.
inline void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Calls f(line, text of the line) for each line of the text until f returns true. A line ends at
// LF, its CR before it left out; the text after the last LF is a line too, empty or not.
template <typename F> void ForEachLine(std::string_view text, F f) {
    uint32_t line = 0;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        const std::size_t next = end == std::string_view::npos ? text.size() + 1 : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        if (end > begin && text[end - 1] == '\r')
            --end;
        if (f(line, text.substr(begin, end - begin)))
            return;
        ++line;
        begin = next;
    }
}

} // namespace text_chars
