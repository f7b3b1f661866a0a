// Feeds arbitrary bytes through the document's load (both texts and the marking) and every scan,
// and checks what must hold for any input. A broken rule aborts, so libFuzzer keeps the input.
#include "rfc_document.h"
#include "rfc_invariants.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Three 2 MB buffers: made once, reloaded for every input.
    static CRfcDocument doc;

    const char* bytes = reinterpret_cast<const char*>(data);
    CMemFile file(std::vector<char>(bytes, bytes + size));
    doc.LoadRfc(&file);

    if (const char* rule = rfc_invariants::BrokenRule(std::string_view(bytes, size), doc)) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
    // The references of the shown text, as the view finds them in the lines it shows.
    const std::string_view shown(doc.OriginalBuffer().data(), doc.OriginalLength());
    if (const char* rule = rfc_invariants::BrokenReferenceRule(shown, FindReferences(shown))) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
    (void)OwnRfcNumber(std::string_view(bytes, std::min<std::size_t>(size, 64)), shown);
    return 0;
}
