/*
 * Builds an RFC-like text page by page from a seeded number sequence, so that the size alone
 * decides the result. A page is gathered as a vector of lines, filled to a fixed body length,
 * closed with its footer and form feed, then appended to the text. The section counters live
 * outside the page loop, so numbering runs on from page to page. The text grows by whole pages and
 * is cut to the wanted size at the end.
 */
#include "rfc_generator.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

constexpr int kLinesPerPage = 56;

// A fixed linear congruential sequence: the text must not change between runs or machines.
class Sequence {
public:
    uint32_t Next(uint32_t bound) {
        // Unsigned arithmetic wraps at 64 bits, which serves as the modulus. The low bits of such
        // a sequence repeat soon, so the result comes from the upper 31. bound must not be zero.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(m_state >> 33) % bound;
    }

private:
    uint64_t m_state = 0x5C21F0110ULL;
};

constexpr std::string_view kWords[] = {"the",       "protocol", "client", "server", "MUST",      "message",
                                       "field",     "value",    "octets", "of",     "is",        "a",
                                       "sent",      "receiver", "SHOULD", "and",    "handshake", "key",
                                       "extension", "to",       "in",     "record", "length",    "with"};

std::string TextLine(Sequence& seq) {
    std::string line = "   ";
    // A width of 40 to 71; the last word may run past it, so a line ends at 80 characters at most
    // (70 + a nine-letter word + a space).
    const std::size_t width = 40 + seq.Next(32);
    while (line.size() < width) {
        line += kWords[seq.Next(std::size(kWords))];
        line += ' ';
    }
    line.back() = '.';
    return line;
}

} // namespace

std::string GenerateRfcText(std::size_t bytes) {
    Sequence seq;
    std::string text;
    text.reserve(bytes + 4096);
    std::vector<int> numbers;
    int page = 1;
    while (text.size() < bytes) {
        std::vector<std::string> lines;
        if (page > 1) {
            lines.push_back("RFC 9999                 A Generated Document                 May 2024");
            lines.emplace_back();
        }
        // 52 lines of body, then three blank lines and the footer make 56; the form feed's line
        // comes on top.
        const std::size_t bodyEnd = kLinesPerPage - 4;
        while (lines.size() < bodyEnd) {
            const uint32_t kind = seq.Next(40);
            // A heading takes three lines, so a 0 drawn too near the end of the body falls through
            // to the blank line.
            if (kind == 0 && lines.size() + 3 < bodyEnd) {
                // Mostly second and third level, so that the first level stays below 100.
                const uint32_t pick = seq.Next(20);
                const std::size_t level = pick == 0 ? 1 : pick < 10 ? 2 : 3;
                // Goes at most one level deeper than the last heading and drops deeper counters:
                // after 2.3, level 3 gives 2.3.1, and level 1 then gives 3.
                numbers.resize(std::min(level, numbers.size() + 1), 0);
                ++numbers.back();
                std::string heading;
                for (const int n : numbers)
                    heading += std::to_string(n) + ".";
                heading += "  Generated Section Title";
                lines.emplace_back();
                lines.push_back(heading);
                lines.emplace_back();
            } else if (kind < 9) {
                lines.emplace_back();
            } else {
                lines.push_back(TextLine(seq));
            }
        }
        lines.resize(bodyEnd);
        lines.insert(lines.end(), 3, std::string());
        lines.push_back("Tester                        Informational                   [Page " +
                        std::to_string(page) + "]");
        lines.push_back("\f");
        for (const std::string& line : lines) {
            text += line;
            text += '\n';
        }
        ++page;
    }
    text.resize(bytes);
    return text;
}
