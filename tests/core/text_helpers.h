// Runs the real text code on bytes held in strings, with buffers no larger than the code may use,
// so that AddressSanitizer catches a read or write past them.
#pragma once

#include "rfc_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace text_helpers {

struct Texts {
    std::string original;
    std::string noHF;
    std::string marked; // the raw bytes after marking
};

inline std::size_t OutputSize(std::size_t n) {
    return std::min(2 * n, RFC_TEXT_CAP + 1) + 1;
}

// As the document loads: the raw bytes with one zero byte after them, then both texts.
inline Texts MakeTexts(std::string_view raw) {
    Texts t;
    std::vector<char> buffer(raw.begin(), raw.end());
    buffer.push_back('\0');
    std::vector<char> out(OutputSize(raw.size()), 'X');

    const std::size_t originalLength = BuildOriginalText(buffer.data(), raw.size(), out.data());
    t.original.assign(out.data(), originalLength);
    if (out[originalLength] != '\0')
        t.original += "<no NUL after the text>";

    std::fill(out.begin(), out.end(), 'X');
    const std::size_t noHFLength = BuildNoHFText(buffer.data(), raw.size(), out.data());
    t.noHF.assign(out.data(), noHFLength);
    if (out[noHFLength] != '\0')
        t.noHF += "<no NUL after the text>";
    t.marked.assign(buffer.data(), raw.size());
    if (buffer[raw.size()] != '\0')
        t.marked += "<the zero byte after the data changed>";
    return t;
}

// Every line feed written as CR LF, carriage returns and zero bytes dropped: the copy rule
// without the cap, for short expected texts.
inline std::string CrLf(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\n')
            out += "\r\n";
        else if (c != '\r' && c != '\0')
            out += c;
    }
    return out;
}

// Compares texts of any length and names the first differing byte; gtest's own diff of two
// megabyte strings takes quadratic time and memory.
inline testing::AssertionResult SameBytes(std::string_view got, std::string_view want) {
    if (got == want)
        return testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    auto show = [i](std::string_view s) {
        const std::size_t from = i < 20 ? 0 : i - 20;
        return testing::PrintToString(std::string(s.substr(from, 40)));
    };
    return testing::AssertionFailure()
           << "sizes " << got.size() << " and " << want.size() << ", first difference at byte " << i
           << ": got " << show(got) << ", want " << show(want) << " (from byte " << (i < 20 ? 0 : i - 20)
           << ")";
}

} // namespace text_helpers
