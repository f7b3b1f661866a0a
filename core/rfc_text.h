// Byte-wise text processing of RFC files: the two display texts, page furniture marking,
// section headings and page breaks. No window, no Qt. Each rule has a source of its own: the copy
// into a text in text_copy.cpp, the furniture in furniture.cpp, the headings in section_scan.cpp,
// the page breaks in page_scan.cpp, and the load that runs them together in text_load.cpp.
#pragma once

#include "line_array.h"
#include "page_index.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t RFC_BUFFER_SIZE = 2'000'000;
// Most bytes read from a file: one less than a buffer, so a zero byte always follows the data.
inline constexpr std::size_t RFC_READ_LIMIT = 1'999'999;
// A text stops growing once it holds this many characters or more.
inline constexpr std::size_t RFC_TEXT_CAP = 1'999'997;
inline constexpr unsigned char HF_MARKER = 0x01;
// The furniture around a form feed reaches at most this many line feeds back and forward.
inline constexpr int HF_SCAN_LINES_BACK = 5;
inline constexpr int HF_SCAN_LINES_FORWARD = 4;

// Deepest level that the section tree nests; deeper numbers hang at this level.
inline constexpr int SECTION_MAX_LEVEL = 9;
// Bytes of a line that the section scanner looks at.
inline constexpr std::size_t SECTION_LINE_MAX = 200;
// The UTF-8 byte-order mark, which may begin a text; the section scanner reads the first line after it.
inline constexpr char UTF8_BOM[] = "\xEF\xBB\xBF";
inline constexpr std::size_t UTF8_BOM_SIZE = sizeof UTF8_BOM - 1;

// Where the first line's own bytes begin: after a leading byte-order mark, or at 0.
std::size_t FirstLineStart(const char* text, std::size_t length);

// Copies raw[0..n) into out with every line end made CR LF. Carriage returns and zero bytes are
// dropped. Stops before a byte once RFC_TEXT_CAP characters are written; writes a NUL after the
// text and returns its length. out must hold at least RFC_TEXT_CAP + 2 bytes.
std::size_t BuildOriginalText(const char* raw, std::size_t n, char* out);

// How many of raw[0..n) the copy of BuildOriginalText (dropMarker clear) or of BuildNoHFText
// (dropMarker set, on the marked bytes) takes before the text cap stops it: n when the whole
// text fits.
std::size_t BytesBeforeTextCap(const char* raw, std::size_t n, bool dropMarker);

// Overwrites with HF_MARKER the page furniture around the form feed at raw[p]. raw[n] must be
// readable (the document's raw buffer always has a zero byte there).
void MarkHeaderFooter(char* raw, std::size_t n, std::size_t p);

// Marks the furniture around every form feed of raw[0..n) in place, then copies raw without
// marked bytes, carriage returns and zero bytes, every line feed written as CR LF, under the same
// cap as BuildOriginalText. Writes a NUL and returns the length. raw[n] must be readable.
std::size_t BuildNoHFText(char* raw, std::size_t n, char* out);

struct SectionHeading {
    uint32_t line = 0;
    int level = 0;    // number of digit groups, 1 or more
    std::string text; // the line's first SECTION_LINE_MAX bytes, line end included when it fits
                      // (on line 0, those after a byte-order mark)
};

// Headings of a NUL-terminated text (at most RFC_BUFFER_SIZE characters examined), in text order.
std::vector<SectionHeading> ScanSectionHeadings(const char* text);
// The same for a text whose length is known: length is where its NUL stands (at most
// RFC_BUFFER_SIZE examined), which spares the search for it.
std::vector<SectionHeading> ScanSectionHeadings(const char* text, std::size_t length);

// Digit groups at the start of a NUL-terminated line: "10.2.3. Options" gives 3.
int GetSectionLevel(const char* line);

// For each heading, the index of the earlier heading it nests under, or -1 at the root. Each
// heading hangs under the most recent heading of the level above it; deeper entries of the table
// are never reset, so a heading that skips a level may hang under an earlier section.
std::vector<int> SectionParents(const std::vector<SectionHeading>& headings);

// Line numbers of the lines holding a form feed, one entry per form feed, in text order.
CDWordArray ScanPageBreaks(const char* text);
CDWordArray ScanPageBreaks(const char* text, std::size_t length);

// The page list shown by the page index, as CPageIndex lists it: always "Page 1", then one page per
// break, except that a last break that ends the text (bLastBreakEndsText) starts no page.
std::vector<PageEntry> BuildPageList(const CDWordArray& pageBreaks, bool bLastBreakEndsText = false);

// True when text[0..length) holds a form feed and nothing but line ends, spaces and tabs follows
// the last one: that form feed closes the last page and starts none.
bool LastFormFeedEndsText(const char* text, std::size_t length);

// Both texts of raw[0..n) and what the load derives from them, as BuildOriginalText,
// BuildNoHFText, BytesBeforeTextCap, ScanPageBreaks, LastFormFeedEndsText and ScanSectionHeadings
// give them, the scans made while each text is copied. raw is marked as BuildNoHFText marks it, and
// raw[n] must be readable; original and noHF each hold what BuildOriginalText's out must.
struct LoadedTexts {
    std::size_t originalLength = 0;
    std::size_t noHFLength = 0;
    std::size_t originalTaken = 0; // the bytes of raw in the original text
    std::size_t noHFTaken = 0;     // the bytes of the marked raw in the text without furniture
    bool highBytes = false;        // the original text holds a byte from 0x80
    CDWordArray pageBreaks;        // of the original text
    bool lastBreakEndsText = false;
    std::vector<SectionHeading> headings;     // of the original text
    std::vector<SectionHeading> headingsNoHF; // of the text without furniture
};
LoadedTexts BuildTexts(char* raw, std::size_t n, char* original, char* noHF);
