// Feeds arbitrary bytes to the reader of rfc-index.xml that the library index uses, and checks what
// every entry read must hold whatever the bytes: it names its document, it came from an entry
// element of its own, and its date sorts as a month of a four-digit year or not at all.
#include "rfc_index_xml.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool ok, const char* rule) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

std::size_t Occurrences(std::string_view text, std::string_view word) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(word); pos != std::string_view::npos; pos = text.find(word, pos + 1))
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const std::vector<RfcIndexXmlEntry> entries = ParseRfcIndexXml(xml);
    Check(entries.size() <= Occurrences(xml, "<rfc-entry>"), "one entry per entry element at most");
    for (const RfcIndexXmlEntry& e : entries) {
        Check(!e.document.empty(), "an entry names its document");
        const int key = DateKey(e.month, e.year);
        Check(key == 0 || (key % 100 >= 1 && key % 100 <= 12 && key / 100 <= 9999), "a date key is a month");
        for (const std::string* s : {&e.document, &e.title, &e.month, &e.year, &e.status}) {
            Check(s->size() <= size, "decoding never makes a text longer than the file");
            Check(s->empty() || (s->front() != ' ' && s->back() != ' '), "no space at a text's ends");
        }
    }
    return 0;
}
