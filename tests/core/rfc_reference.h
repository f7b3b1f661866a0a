// Slow, literal versions of the text rules, one byte at a time, without the block copies and
// memchr scans of the real code. The tests and the fuzzer compare the real code against them.
#pragma once

#include "rfc_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rfc_reference {

// raw holds the bytes read (at most the read limit); dropMarker is set for the text without
// headers and footers.
inline std::string CopyText(std::string_view raw, bool dropMarker) {
    std::string out;
    for (const char ch : raw) {
        if (out.size() >= RFC_TEXT_CAP)
            break;
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0x0D || c == 0x00 || (dropMarker && c == HF_MARKER))
            continue;
        if (c == 0x0A)
            out += "\r\n";
        else
            out += ch;
    }
    return out;
}

// budget counts the bytes that the scans may still look at; the mark stops, and returns false,
// when it runs out.
inline bool Mark(std::string& raw, std::size_t p, std::size_t& budget) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(raw.size());
    auto at = [&](std::ptrdiff_t k) { return k >= 0 && k < n ? raw[static_cast<std::size_t>(k)] : '\0'; };
    int c = 0;
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(p) - 1;
    bool lineEnd = false;
    while (i >= 0 && c < HF_SCAN_LINES_BACK) {
        if (budget-- == 0)
            return false;
        if (at(i) == '\n') {
            ++c;
            if (c >= 2 && at(i - 1) != '\n') {
                lineEnd = true;
                break;
            }
        }
        --i;
    }
    const std::ptrdiff_t s = i + 1;
    c = 0;
    std::ptrdiff_t j = static_cast<std::ptrdiff_t>(p) + 1;
    while (j < n && c < HF_SCAN_LINES_FORWARD) {
        if (budget-- == 0)
            return false;
        if (at(j) == '\n') {
            ++c;
            if (c >= 2 && at(j + 1) != '\n')
                break;
        }
        ++j;
    }
    std::ptrdiff_t e = j - 1 + (lineEnd ? 1 : 0);
    if (e > n - 1)
        e = n - 1;
    for (std::ptrdiff_t k = s; k <= e; ++k)
        raw[static_cast<std::size_t>(k)] = static_cast<char>(HF_MARKER);
    return true;
}

// Marks raw in place and returns the text without headers and footers. This scan is quadratic
// where form feeds crowd: with a budget (bytes looked at), it gives up and returns false when the
// budget runs out, leaving raw partly marked.
inline bool NoHFTextWithin(std::string& raw, std::size_t budget, std::string& text) {
    for (std::size_t p = 0; p < raw.size(); ++p)
        if (raw[p] == '\f' && !Mark(raw, p, budget))
            return false;
    text = CopyText(raw, true);
    return true;
}

inline std::string NoHFText(std::string& raw) {
    std::string text;
    NoHFTextWithin(raw, SIZE_MAX, text);
    return text;
}

inline std::string_view Examined(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    return text.substr(0, std::min(text.size(), RFC_BUFFER_SIZE));
}

inline std::vector<uint32_t> PageBreaks(std::string_view text) {
    std::vector<uint32_t> breaks;
    uint32_t line = 0;
    for (const char c : Examined(text)) {
        if (c == '\n')
            ++line;
        else if (c == '\f')
            breaks.push_back(line);
    }
    return breaks;
}

inline int Level(std::string_view line) {
    int groups = 0;
    bool previousDigit = false;
    for (const char c : line) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && c != '.')
            break;
        if (digit && !previousDigit)
            ++groups;
        previousDigit = digit;
    }
    return groups;
}

inline std::vector<SectionHeading> Sections(std::string_view text) {
    text = Examined(text);
    std::vector<SectionHeading> out;
    bool first = true;
    uint32_t number = 0;
    std::size_t begin = text.starts_with(UTF8_BOM) ? UTF8_BOM_SIZE : 0;
    while (begin < text.size()) {
        const std::size_t lf = text.find('\n', begin);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        const std::string copy(text.substr(begin, std::min<std::size_t>(end - begin, SECTION_LINE_MAX)));
        const auto digit = [&](std::size_t k) { return k < copy.size() && copy[k] >= '0' && copy[k] <= '9'; };
        const auto sep = [&](std::size_t k) { return k < copy.size() && (copy[k] == '.' || copy[k] == ' '); };
        const bool candidate = digit(0) && (sep(1) || (digit(1) && sep(2)));
        if (candidate && (!first || copy[0] == '1')) {
            first = false;
            out.push_back(SectionHeading{number, Level(copy), copy});
        }
        ++number;
        begin = end;
    }
    return out;
}

// Every CR of a display text is followed by LF and every LF preceded by CR.
inline bool LineEndsArePairs(std::string_view t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n'))
            return false;
        if (t[i] == '\n' && (i == 0 || t[i - 1] != '\r'))
            return false;
    }
    return true;
}

} // namespace rfc_reference
