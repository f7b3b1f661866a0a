// The fused load: both texts of the raw bytes and their scans in two copies, the original text's
// copy noting its page breaks and the lines that may start a heading, the text without furniture
// taken from the original's pieces where the marking says it may.
#include "rfc_text_parts.h"

#include <cstring>

namespace {

using namespace rfc_text_parts;

// The text without furniture, from the original text where it can be: outside the runs marked,
// raw without marker bytes gives both texts the same characters, so the pieces between the runs
// whose places in the original are known go over as they stand there, with the line starts that
// the original's copy noted in them. From the first run without a place, or when the cap comes near, the
// rest is copied from raw as CopyWithCrLf copies it, from where the pieces end.
std::size_t NoHFFromOriginal(const char* raw, std::size_t n, const char* original, std::size_t originalLength,
                             std::size_t originalTaken, const std::vector<LineStart>& originalStarts,
                             const std::vector<MarkedRun>& runs, char* out, CopyFindings& found) {
    std::size_t i = 0;         // characters written
    std::size_t from = 0;      // where the next piece begins in the original
    std::size_t rawFrom = 0;   // and in raw
    uint32_t lines = 0;        // line feeds written
    uint32_t removedLines = 0; // line feeds of the runs passed
    std::size_t s = 0;         // the original's line starts looked at
    // The original's characters [from, to), with its line starts there. A run ends at a line
    // feed or just before one (or at the end of raw), so the line after it starts after a line feed
    // of the original's, whose line start is among these.
    const auto piece = [&](std::size_t to) {
        std::memcpy(out + i, original + from, to - from);
        const std::size_t shift = from - i;
        for (; s < originalStarts.size() && originalStarts[s].offset < to; ++s) {
            if (originalStarts[s].offset < from)
                continue; // within a run
            LineStart* w = found.starts.Room(1);
            *w = LineStart{static_cast<uint32_t>(originalStarts[s].offset - shift),
                           originalStarts[s].line - removedLines};
            found.starts.Commit(w + 1);
        }
        i += to - from;
    };
    bool bAllRuns = true;
    for (const MarkedRun& run : runs) {
        if (!run.anchored || run.last >= originalTaken || i + (run.originalFirst - from) >= RFC_TEXT_CAP) {
            bAllRuns = false;
            break;
        }
        piece(run.originalFirst);
        removedLines += run.lines;
        lines = run.linesBefore + run.lines - removedLines;
        from = run.originalFirst + run.originalChars;
        rawFrom = run.last + 1;
    }
    if (bAllRuns && originalTaken == n && i + (originalLength - from) < RFC_TEXT_CAP) {
        piece(originalLength);
        out[i] = 0;
        found.taken = n;
        return i;
    }
    return CopyWithCrLf<Marker::Drop, Findings::Note>(raw, n, out, &found, rawFrom, i, lines);
}

} // namespace

LoadedTexts BuildTexts(char* raw, std::size_t n, char* original, char* noHF) {
    LoadedTexts t;
    CopyFindings found;
    // About one line in two thousand bytes may start a heading in an RFC; more grow the list.
    const std::size_t expectedStarts = n / 2048 + 16;
    found.starts.Expect(expectedStarts);
    // An RFC's page holds some three thousand bytes; more grow the lists.
    const std::size_t expectedPages = n / 2048 + 8;
    found.pageBreaks.reserve(expectedPages);
    found.formFeeds.reserve(expectedPages);
    found.formFeedOffsets.reserve(expectedPages);
    t.originalLength = CopyWithCrLf<Marker::Keep, Findings::Note>(raw, n, original, &found);
    t.originalTaken = found.taken;
    t.highBytes = found.highBytes;
    t.pageBreaks = std::move(found.pageBreaks);
    t.lastBreakEndsText = LastFormFeedEndsText(original, t.originalLength);
    const std::vector<LineStart> starts = found.starts.Take();
    t.headings = HeadingsAt(original, t.originalLength, starts);

    // Marker bytes of the file's own are dropped from the text without furniture even outside the
    // furniture: then it is copied from raw as a whole. So it is when the pages are so short that
    // counting their furniture's characters would cost more than the copy that it spares.
    const bool bFromOriginal = !found.markers && !found.denseFormFeeds;
    const std::vector<MarkedRun> runs =
        MarkFurniture(raw, n, found.formFeeds, found.taken,
                      bFromOriginal ? found.formFeedOffsets.data() : nullptr, t.pageBreaks.data());
    CopyFindings noHFFound;
    noHFFound.starts.Expect(expectedStarts);
    t.noHFLength = !bFromOriginal ? CopyWithCrLf<Marker::Drop, Findings::Note>(raw, n, noHF, &noHFFound)
                                  : NoHFFromOriginal(raw, n, original, t.originalLength, t.originalTaken,
                                                     starts, runs, noHF, noHFFound);
    t.noHFTaken = noHFFound.taken;
    t.headingsNoHF = HeadingsAt(noHF, t.noHFLength, noHFFound.starts.Take());
    return t;
}
