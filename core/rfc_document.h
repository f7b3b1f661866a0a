// The texts and line arrays of one RFC file, and their load. No window, no Qt: the program's
// document class adds the framework side, the command-line tool and the tests use it as it is.
#pragma once

#include "full_contents.h"
#include "page_index.h"
#include "rfc_file.h"
#include "rfc_text.h"
#include "shown_headings.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// A fixed buffer of RFC_BUFFER_SIZE bytes. The memory comes zeroed from the system, so an
// untouched part costs no resident memory; a load zeroes only what an earlier load left beyond its
// own bytes, and a first load zeroes nothing.
class CTextBuffer {
public:
    CTextBuffer();
    // A buffer that goes is zeroed and kept for the next one, up to a few of them: its pages are
    // the process's already, so the next document neither clears nor maps them again.
    ~CTextBuffer();
    CTextBuffer(const CTextBuffer&) = delete;
    CTextBuffer& operator=(const CTextBuffer&) = delete;
    char* data() { return m_pBytes.get(); }
    const char* data() const { return m_pBytes.get(); }
    operator char*() { return data(); }
    operator const char*() const { return data(); }
    // Records that bytes [0, used) may be nonzero.
    void MarkUsed(std::size_t used);
    // Records that only bytes [0, used) may be nonzero now: zeroes what lies beyond them.
    void KeepOnly(std::size_t used);
    void Clear() { KeepOnly(0); }
    // Gives the memory back to the system; the buffer reads as zero bytes afterwards.
    void Release();

private:
    // The bytes come straight from the system where it can map zeroed pages on first touch, so a
    // buffer costs only the pages that a load writes; elsewhere from calloc.
    struct FreeDeleter {
        void operator()(char* p) const;
    };
    std::unique_ptr<char[], FreeDeleter> m_pBytes;
    std::size_t m_nUsed = 0;
};

// Which of the document's two texts a view shows.
enum class DisplayMode { Original, NoHeaderFooter };

// One text of the document with the index that belongs to it: what a view shows and formats in a
// mode, and what the index trees of that mode list.
struct RfcText {
    const char* text;
    std::size_t length;
    const CDWordArray& sectionLines;
    const std::vector<SectionHeading>& headings; // the same lines with their levels and labels
    const CDWordArray* pageLines;                // null: the text has no page furniture
};

class CRfcDocument {
public:
    CRfcDocument();
    virtual ~CRfcDocument() = default;
    CRfcDocument(const CRfcDocument&) = delete;
    CRfcDocument& operator=(const CRfcDocument&) = delete;

    // Reads the file and builds both texts and their index: the page breaks of the original text
    // and the section headings of each text. Everything of an earlier load is replaced. A file
    // that gives no byte is empty and is not loaded: its texts and arrays stay empty.
    // Throws CFileException when the file cannot be read.
    void LoadRfc(CFile* pFile);

    // True once a load has read at least one byte of the file.
    bool IsLoaded() const { return m_bLoaded; }
    RfcText Text(DisplayMode mode) const;
    // The bytes of the file that the text of a mode holds: all that were read, unless the text
    // reached its cap first (a file of LF line ends doubles them).
    std::size_t ShownBytes(DisplayMode mode) const;
    // The text of a mode leaves out the end of the file: the file is longer than the read limit,
    // or the text reached its cap before the last byte read. The reader is told (CutNotice).
    bool IsCut(DisplayMode mode) const;
    // The pages of the original text as the page index lists them and printing starts its sheets.
    std::vector<PageEntry> Pages() const { return m_pageIndex.Entries(); }
    const CPageIndex& PageIndex() const { return m_pageIndex; }
    // True when the last page break closes the text: it is furniture but starts no page.
    bool LastBreakEndsText() const { return m_pageIndex.LastBreakEndsText(); }

    std::size_t OriginalLength() const { return m_nOriginalLength; }
    std::size_t NoHFLength() const { return m_nNoHFLength; }
    std::size_t RawLength() const { return m_nRawLength; }
    // Whether the file shows as UTF-8 (else as Windows-1252): one decision for both texts and
    // every heading, made on the original text, which is the whole file.
    bool IsUtf8() const { return m_bUtf8; }

    // The whole buffers, beyond each text's zero byte too, where a load leaves only zero bytes.
    const CTextBuffer& OriginalBuffer() const { return m_szOriginal; }
    const CTextBuffer& NoHFBuffer() const { return m_szNoHF; }
    // The bytes read, with the furniture marked as the text without it was made of them.
    const CTextBuffer& RawBuffer() const { return m_szRaw; }
    // The line of each form feed of the original text.
    const CDWordArray& PageLines() const { return m_pageIndex.Breaks(); }
    const CDWordArray& SectionLines() const { return m_arSectionLines; }
    const CDWordArray& SectionLinesNoHF() const { return m_arSectionLinesNoHF; }
    const std::vector<SectionHeading>& SectionHeadings() const { return m_arSectionHeadings; }
    const std::vector<SectionHeading>& SectionHeadingsNoHF() const { return m_arSectionHeadingsNoHF; }

    // The full contents of a mode's text, read on first use and kept until the next load: a
    // document whose reader never asks for them never pays for them.
    const std::vector<FullContentsEntry>& FullContents(DisplayMode mode) const;
    bool HasFullContents(DisplayMode mode) const;
    // The headings that the index of a mode's text shows in the reading: the section scan's, or the
    // full contents (read now when they were not yet).
    CShownHeadings ShownHeadings(DisplayMode mode, ContentsReading reading) const;

    // Gives the read bytes' memory back: nothing reads them once both texts exist.
    void ReleaseRawBuffer() { m_szRaw.Release(); }

private:
    friend class CRfcDocumentBuilder;

    CTextBuffer m_szOriginal;
    CTextBuffer m_szNoHF;
    CPageIndex m_pageIndex;
    CDWordArray m_arSectionLines;
    CDWordArray m_arSectionLinesNoHF;
    std::vector<SectionHeading> m_arSectionHeadings;
    std::vector<SectionHeading> m_arSectionHeadingsNoHF;
    CTextBuffer m_szRaw;
    // The full contents of each text by DisplayMode, with the line of each entry.
    struct CFullContents {
        std::vector<FullContentsEntry> entries;
        CDWordArray lines;
    };
    mutable std::array<std::unique_ptr<CFullContents>, 2> m_fullContents;
    const CFullContents& FullContentsOf(DisplayMode mode) const;
    void ForgetFullContents();
    std::size_t m_nOriginalLength = 0;
    std::size_t m_nNoHFLength = 0;
    std::size_t m_nRawLength = 0;
    bool m_bLoaded = false;
    bool m_bUtf8 = true;
    bool m_bLongerThanRead = false;
    std::size_t m_nShownOriginal = 0;
    std::size_t m_nShownNoHF = 0;
};

// What the reader of a cut text is told: "Scrivolo shows the first 1,999,999 bytes of this file."
std::string CutNotice(std::size_t shownBytes);
