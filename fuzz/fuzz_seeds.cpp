// scrivolo-fuzz-seeds DIR: writes the large seeds of the fuzzers, each near a cap of the load, where
// inputs that grow from the small seeds do not get within the time of a run: texts that reach the
// text cap, files past the read limit, a million form-feed lines, blank lines, UTF-8 with a
// byte-order mark.
#include "rfc_generator.h"
#include "rfc_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string WithCrLf(const std::string& lf) {
    std::string out;
    out.reserve(lf.size() + lf.size() / 20);
    for (const char c : lf) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string Repeat(const std::string& piece, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes)
        out += piece;
    out.resize(bytes);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: scrivolo-fuzz-seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string rfc = rfc_gen::SizedText(RFC_READ_LIMIT);
    std::string utf8 = "\xEF\xBB\xBF"
                       "1.  Caf\xC3\xA9 \xE2\x80\x9C"
                       "d\xC3\xA9j\xC3\xA0 vu\xE2\x80\x9D\n";
    utf8 += Repeat("   Stra\xC3\x9F"
                   "e \xE2\x82\xAC 10 \xF0\x9F\x98\x80 na\xC3\xAFve text line\n2.  \xC3\x89t\xC3\xA9\n\f\n",
                   RFC_READ_LIMIT - utf8.size());
    const struct {
        const char* name;
        std::string bytes;
    } seeds[] = {
        // LF line ends double: the text cap cuts the last pages.
        {"rfc-lf-at-read-limit.txt", rfc},
        // CR LF: the text stays under its cap, the file goes past the read limit.
        {"rfc-crlf-past-read-limit.txt", WithCrLf(rfc_gen::SizedText(RFC_READ_LIMIT))},
        {"rfc-just-under-text-cap.txt", rfc_gen::SizedText(RFC_TEXT_CAP / 2 + 1000)},
        {"form-feed-lines.txt", Repeat("\f\n", RFC_READ_LIMIT + 1)},
        {"blank-lines.txt", "First line\n" + std::string(RFC_TEXT_CAP / 2 - 20, '\n') + "Last line\n"},
        {"utf8-bom.txt", utf8},
    };
    for (const auto& seed : seeds) {
        const std::string path = dir + "/" + seed.name;
        std::ofstream out(path, std::ios::binary);
        out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "scrivolo-fuzz-seeds: cannot write '%s': %s\n", path.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    return 0;
}
