// Feeds arbitrary bytes to the errata list's reader, once for every RFC and once for the RFC that
// the first bytes name, and checks that the two readings agree: the same fault at the same byte,
// the same elements passed over, and the errata of that RFC alone, in the same order, as the full
// reading gives them. Every erratum kept names its document and the number it carries is its own.
#include "errata_list.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    const ErrataList all = ReadErrataList(json);
    for (const Erratum& e : all.errata) {
        Check(!e.docId.empty(), "an erratum names its document");
        Check(e.rfc == RfcNumberOfDocId(e.docId), "the number is the document's");
    }
    Check(all.Unreadable() == (!all.error.empty() && all.errata.empty() && all.skipped == 0),
          "unreadable means nothing read");

    // The RFC of the first erratum, else a small number from the first byte.
    const unsigned rfc = !all.errata.empty() && all.errata.front().rfc != 0
                             ? all.errata.front().rfc
                             : (size > 0 ? data[0] % 16 + 1 : 1);
    const ErrataList one = ReadErrataList(json, rfc);
    Check(one.error == all.error, "the same fault whatever RFC is kept");
    Check(one.skipped == all.skipped, "the same elements passed over");
    std::size_t k = 0;
    for (const Erratum& e : all.errata) {
        if (e.rfc != rfc)
            continue;
        Check(k < one.errata.size(), "every erratum of the RFC is kept");
        const Erratum& f = one.errata[k++];
        Check(f.id == e.id && f.docId == e.docId && f.section == e.section && f.origText == e.origText &&
                  f.correctText == e.correctText && f.status == e.status,
              "the RFC's errata read alike");
    }
    Check(k == one.errata.size(), "no erratum of another RFC is kept");
    return 0;
}
