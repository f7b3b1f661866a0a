// What the pieces of the text processing share among themselves: the bytes they look for, the
// notes a copy takes for the scans of the text it writes, the runs the furniture marking leaves,
// and the steps that the fused load calls. Not for use outside core's text files; the public
// functions are in rfc_text.h.
#pragma once

#include "rfc_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rfc_text_parts {

constexpr char LF = 0x0A;
constexpr char FF = 0x0C;
constexpr char CR = 0x0D;

constexpr bool IsDropped(unsigned char c, bool dropMarker) {
    return c == 0x0D || c == 0x00 || (dropMarker && c == HF_MARKER);
}

// Whether a copy leaves out the bytes that the furniture marking wrote, as the text without
// furniture does, or copies them as the original text does.
enum class Marker { Keep, Drop };
// Whether a copy notes what the scans of its text need (CopyFindings), or only copies.
enum class Findings { Skip, Note };

constexpr bool Drops(Marker marker) {
    return marker == Marker::Drop;
}

// Where a heading may begin in a text being copied: the offset of a line's first character, and
// the line.
struct LineStart {
    uint32_t offset;
    uint32_t line;
};

// The line starts that a copy notes. An entry is written whether or not it is kept, so that the
// copy takes no branch on the byte after a line feed; room for a step's entries is made before it.
class LineStartList {
public:
    void Expect(std::size_t entries) { m_slots.resize(entries); }
    // Where the next entry goes, with room for count entries from there.
    LineStart* Room(std::size_t count) {
        if (m_nUsed + count > m_slots.size())
            m_slots.resize(std::max(m_slots.size() * 2, m_nUsed + count));
        return m_slots.data() + m_nUsed;
    }
    // The entries up to end, which Room gave at most count entries before, are kept.
    void Commit(const LineStart* end) { m_nUsed = static_cast<std::size_t>(end - m_slots.data()); }
    std::vector<LineStart> Take() {
        m_slots.resize(m_nUsed);
        m_nUsed = 0;
        return std::move(m_slots);
    }

private:
    std::vector<LineStart> m_slots;
    std::size_t m_nUsed = 0;
};

// A form feed's place in the original text: the characters written before it and its line.
struct Anchor {
    std::size_t originalOffset;
    uint32_t line;
};

// Bytes of raw per form feed, on average, from which the text without furniture is made of the
// original text's pieces (see NoHFFromOriginal); the copy notes where its form feeds stand only
// while they come no closer.
constexpr std::size_t MIN_PAGE_FOR_PIECES = 64;

// What a copy finds on its way through the bytes, for the scans of the text that it writes.
struct CopyFindings {
    std::size_t taken = 0;                 // bytes of raw that the copy took before the cap stopped it
    bool highBytes = false;                // a byte from 0x80 was copied (only without dropMarker)
    CDWordArray pageBreaks;                // the line of each form feed copied (only without dropMarker)
    std::vector<uint32_t> formFeeds;       // and where it stands in raw
    std::vector<uint32_t> formFeedOffsets; // and in the text
    bool markers = false;                  // a byte HF_MARKER was copied (only without dropMarker)
    bool denseFormFeeds = false;           // the offsets stopped: form feeds came too close

    // The form feed at raw[p], the last of formFeeds, stands at offset of the text.
    void NoteOffset(std::size_t p, std::size_t offset) {
        denseFormFeeds = denseFormFeeds || formFeeds.size() * MIN_PAGE_FOR_PIECES > p + MIN_PAGE_FOR_PIECES;
        if (!denseFormFeeds)
            formFeedOffsets.push_back(static_cast<uint32_t>(offset));
    }
    LineStartList starts; // every line after the first that may start with a digit, and more
};

// A stretch of bytes already overwritten with HF_MARKER, first and last byte included.
// Offsets of raw and of a text fit 32 bits: both stay under RFC_BUFFER_SIZE.
struct MarkedRun {
    uint32_t first = 0;
    uint32_t last = 0;
    // Where the run stands in the original text, when the marking was told where its form feed
    // stands there: the characters written before it and for it, and the line feeds among them.
    uint32_t originalFirst = 0;
    uint32_t originalChars = 0;
    uint32_t linesBefore = 0;
    uint32_t lines = 0;
    bool anchored = false;
};

// The copy shared by both texts: every line feed becomes CR LF, dropped bytes vanish, and the
// cap is checked before each byte. With Findings::Note, the copy also notes in found what the scans
// of the text need, so that they need not read it again.
// The copy may also start further on: at raw[k0], with i0 characters and lines0 line feeds
// written before.
template <Marker kMarker, Findings kFindings>
std::size_t CopyWithCrLf(const char* raw, std::size_t n, char* out, CopyFindings* found, std::size_t k0 = 0,
                         std::size_t i0 = 0, uint32_t lines0 = 0);
extern template std::size_t CopyWithCrLf<Marker::Keep, Findings::Note>(const char*, std::size_t, char*,
                                                                       CopyFindings*, std::size_t,
                                                                       std::size_t, uint32_t);
extern template std::size_t CopyWithCrLf<Marker::Drop, Findings::Note>(const char*, std::size_t, char*,
                                                                       CopyFindings*, std::size_t,
                                                                       std::size_t, uint32_t);
// The copy alone, of the original text (dropMarker clear) or of the text without furniture.
std::size_t CopyWithCrLf(const char* raw, std::size_t n, char* out, bool dropMarker);

// Marks the furniture around every form feed of raw[0..n) in place, and returns the runs marked.
// The form feeds of raw[0, known) may be given, in text order, which spares the search for them;
// with their places in the original text (offsets) and their lines, one per form feed, their runs
// note theirs.
std::vector<MarkedRun> MarkFurniture(char* raw, std::size_t n, const std::vector<uint32_t>& formFeeds = {},
                                     std::size_t known = 0, const uint32_t* offsets = nullptr,
                                     const uint32_t* lines = nullptr);

// The headings of a text whose copy noted the lines that may start one: the section scan, without
// its search.
std::vector<SectionHeading> HeadingsAt(const char* text, std::size_t length,
                                       const std::vector<LineStart>& starts);

} // namespace rfc_text_parts
