/*
 * Turns library file names and typed words into one common form of document name, with an empty
 * string as the answer for no match. Both public name functions lower the case and cut the
 * extension, then leave the decision to the same two helpers, so a file and a reader's words for
 * it meet in the same name. RFC names come out with an upper-case prefix and drafts stay
 * lower-case, which is what DocumentNumber tells them apart by.
 */
#include "library_names.h"

#include <cctype>

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// "RFC" and the number without leading zeros, from 1 to 5 digits; empty otherwise.
std::string RfcName(std::string_view digits) {
    if (digits.empty() || digits.size() > 9)
        return {};
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return {};
    // The last digit stays, so "000" ends as "0" and is refused below. The five-digit limit counts
    // after this step: "0000791" gives "RFC791", but "123456" gives nothing.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    if (digits == "0" || digits.size() > 5)
        return {};
    return "RFC" + std::string(digits);
}

bool IsDraftName(std::string_view name) {
    if (name.size() <= 6 || name.size() > 200 || name.substr(0, 6) != "draft-" || name.back() == '-')
        return false;
    // The scan covers the prefix too, so its hyphen counts as the previous character and
    // "draft--x" is refused.
    char last = 0;
    for (const char c : name) {
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
              c == '-'))
            return false;
        if (c == '-' && last == '-')
            return false;
        last = c;
    }
    return true;
}

} // namespace

std::string DocumentNameOfFile(std::string_view fileName) {
    std::string stem = Lower(fileName);
    if (EndsWith(stem, ".txt.gz"))
        stem.resize(stem.size() - 7);
    else if (EndsWith(stem, ".txt"))
        stem.resize(stem.size() - 4);
    else
        return {};
    // A stem that begins with "rfc" is settled here and not tried as a draft: "rfc-index" leaves
    // "-index", which is no number, so the result is empty.
    if (stem.substr(0, 3) == "rfc")
        return RfcName(std::string_view(stem).substr(3));
    return IsDraftName(stem) ? stem : std::string();
}

std::string NormaliseDocumentName(std::string_view words) {
    while (!words.empty() && std::isspace(static_cast<unsigned char>(words.front())))
        words.remove_prefix(1);
    while (!words.empty() && std::isspace(static_cast<unsigned char>(words.back())))
        words.remove_suffix(1);
    std::string s = Lower(words);
    if (EndsWith(s, ".txt"))
        s.resize(s.size() - 4);
    if (s.substr(0, 3) == "rfc") {
        std::string_view rest = std::string_view(s).substr(3);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        return RfcName(rest);
    }
    if (const std::string rfc = RfcName(s); !rfc.empty())
        return rfc;
    return IsDraftName(s) ? s : std::string();
}

unsigned DocumentNumber(std::string_view name) {
    if (name.substr(0, 3) != "RFC")
        return 0;
    unsigned n = 0;
    // The name must come from RfcName, as the characters are not checked here. "RFC791" runs
    // through 7, 79 and 791, and five digits fit easily.
    for (const char c : name.substr(3))
        n = n * 10 + static_cast<unsigned>(c - '0');
    return n;
}
