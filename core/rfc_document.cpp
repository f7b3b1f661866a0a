#include "rfc_document.h"

#include "text_encoding.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

char* AllocateZeroed() {
#if defined(__linux__)
    // A heap block of this size may be one that was used before, which calloc must clear by hand.
    void* p = mmap(nullptr, RFC_BUFFER_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
#else
    return static_cast<char*>(std::calloc(RFC_BUFFER_SIZE, 1));
#endif
}

// Buffers of documents that went, all zero bytes. Never destroyed: a document may go during exit.
constexpr std::size_t kSpareBuffers = 3;

std::mutex& SparesLock() {
    static auto* const lock = new std::mutex;
    return *lock;
}

std::vector<char*>& Spares() {
    static auto* const spares = new std::vector<char*>;
    return *spares;
}

char* TakeSpare() {
    const std::lock_guard<std::mutex> hold(SparesLock());
    if (Spares().empty())
        return nullptr;
    char* p = Spares().back();
    Spares().pop_back();
    return p;
}

bool KeepSpare(char* p) {
    const std::lock_guard<std::mutex> hold(SparesLock());
    if (Spares().size() >= kSpareBuffers)
        return false;
    Spares().push_back(p);
    return true;
}

} // namespace

void CTextBuffer::FreeDeleter::operator()(char* p) const {
#if defined(__linux__)
    munmap(p, RFC_BUFFER_SIZE);
#else
    std::free(p);
#endif
}

CTextBuffer::CTextBuffer() {
    char* spare = TakeSpare();
    m_pBytes.reset(spare != nullptr ? spare : AllocateZeroed());
    if (!m_pBytes)
        throw std::bad_alloc();
}

CTextBuffer::~CTextBuffer() {
    Clear();
    if (KeepSpare(m_pBytes.get()))
        (void)m_pBytes.release();
}

void CTextBuffer::MarkUsed(std::size_t used) {
    if (used > m_nUsed)
        m_nUsed = used < RFC_BUFFER_SIZE ? used : RFC_BUFFER_SIZE;
}

void CTextBuffer::Release() {
#if defined(__linux__)
    // Whole pages go back to the system and come back zeroed; the rest is zeroed by hand.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(m_pBytes.get());
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + m_nUsed) / page * page;
    if (last > first) {
        std::memset(m_pBytes.get(), 0, first - begin);
        if (madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0)
            std::memset(reinterpret_cast<char*>(first), 0, last - first);
        std::memset(reinterpret_cast<char*>(last), 0, begin + m_nUsed - last);
        m_nUsed = 0;
        return;
    }
#endif
    Clear();
}

void CTextBuffer::KeepOnly(std::size_t used) {
    used = used < RFC_BUFFER_SIZE ? used : RFC_BUFFER_SIZE;
    if (m_nUsed > used)
        std::memset(m_pBytes.get() + used, 0, m_nUsed - used);
    m_nUsed = used;
}

CRfcDocument::CRfcDocument() = default;

namespace {

CDWordArray LinesOf(const std::vector<SectionHeading>& headings) {
    CDWordArray lines;
    lines.reserve(headings.size());
    for (const SectionHeading& h : headings)
        lines.push_back(h.line);
    return lines;
}

} // namespace

void CRfcDocument::LoadRfc(CFile* pFile) {
    // Both texts read as empty until the load has built them again; the bytes of an earlier load
    // are zeroed only where the new ones do not overwrite them.
    m_szOriginal[0] = 0;
    m_szNoHF[0] = 0;
    m_nOriginalLength = m_nNoHFLength = m_nRawLength = 0;
    m_pageIndex = CPageIndex();
    m_arSectionLines.clear();
    m_arSectionLinesNoHF.clear();
    m_arSectionHeadings.clear();
    m_arSectionHeadingsNoHF.clear();
    ForgetFullContents();
    m_bLoaded = false;
    m_bUtf8 = true;
    m_bLongerThanRead = false;
    m_nShownOriginal = m_nShownNoHF = 0;

    std::size_t n = 0;
    try {
        n = pFile->Read(m_szRaw.data(), RFC_READ_LIMIT);
    } catch (...) {
        // Whatever the read got to write stays recorded, so that a later load or release clears it.
        m_szRaw.MarkUsed(RFC_READ_LIMIT);
        throw;
    }
    // The marking reads the byte after the data, which must be zero.
    m_szRaw.KeepOnly(n);
    m_nRawLength = n;
    if (n == 0)
        return;
    // A file longer than the read limit is cut; one more byte tells.
    char more = 0;
    m_bLongerThanRead = n == RFC_READ_LIMIT && pFile->Read(&more, 1) == 1;

    // Both texts with their scans, each made while its text is copied.
    LoadedTexts texts;
    try {
        texts = BuildTexts(m_szRaw, n, m_szOriginal, m_szNoHF);
    } catch (...) {
        // Out of memory for an index: whatever the copies wrote is cleared by a later load or release.
        m_szOriginal.MarkUsed(RFC_BUFFER_SIZE);
        m_szNoHF.MarkUsed(RFC_BUFFER_SIZE);
        throw;
    }
    m_nOriginalLength = texts.originalLength;
    m_szOriginal.KeepOnly(m_nOriginalLength + 1);
    m_nNoHFLength = texts.noHFLength;
    m_szNoHF.KeepOnly(m_nNoHFLength + 1);
    // A text of ASCII only is UTF-8; any other is looked at as a whole.
    m_bUtf8 = !texts.highBytes || IsUtf8Text(std::string_view(m_szOriginal, m_nOriginalLength));
    m_nShownOriginal = texts.originalTaken;
    m_nShownNoHF = texts.noHFTaken;

    m_pageIndex = CPageIndex(std::move(texts.pageBreaks), texts.lastBreakEndsText);
    m_arSectionHeadings = std::move(texts.headings);
    m_arSectionLines = LinesOf(m_arSectionHeadings);
    m_arSectionHeadingsNoHF = std::move(texts.headingsNoHF);
    m_arSectionLinesNoHF = LinesOf(m_arSectionHeadingsNoHF);
    m_bLoaded = true;
}

std::size_t CRfcDocument::ShownBytes(DisplayMode mode) const {
    return mode == DisplayMode::Original ? m_nShownOriginal : m_nShownNoHF;
}

bool CRfcDocument::IsCut(DisplayMode mode) const {
    return m_bLongerThanRead || ShownBytes(mode) < m_nRawLength;
}

std::string CutNotice(std::size_t shownBytes) {
    const std::string digits = std::to_string(shownBytes);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return "Scrivolo shows the first " + grouped + " bytes of this file.";
}

RfcText CRfcDocument::Text(DisplayMode mode) const {
    if (mode == DisplayMode::Original)
        return RfcText{m_szOriginal, m_nOriginalLength, m_arSectionLines, m_arSectionHeadings,
                       &m_pageIndex.Breaks()};
    return RfcText{m_szNoHF, m_nNoHFLength, m_arSectionLinesNoHF, m_arSectionHeadingsNoHF, nullptr};
}

void CRfcDocument::ForgetFullContents() {
    for (std::unique_ptr<CFullContents>& contents : m_fullContents)
        contents.reset();
}

const CRfcDocument::CFullContents& CRfcDocument::FullContentsOf(DisplayMode mode) const {
    std::unique_ptr<CFullContents>& contents = m_fullContents[mode == DisplayMode::Original ? 0 : 1];
    if (contents == nullptr) {
        const RfcText text = Text(mode);
        auto built = std::make_unique<CFullContents>();
        built->entries = BuildFullContents(text.text, text.length, text.headings);
        built->lines.reserve(built->entries.size());
        for (const FullContentsEntry& entry : built->entries)
            built->lines.push_back(entry.line);
        contents = std::move(built);
    }
    return *contents;
}

const std::vector<FullContentsEntry>& CRfcDocument::FullContents(DisplayMode mode) const {
    return FullContentsOf(mode).entries;
}

bool CRfcDocument::HasFullContents(DisplayMode mode) const {
    return m_fullContents[mode == DisplayMode::Original ? 0 : 1] != nullptr;
}

CShownHeadings CRfcDocument::ShownHeadings(DisplayMode mode, ContentsReading reading) const {
    if (reading == ContentsReading::Full) {
        const CFullContents& contents = FullContentsOf(mode);
        return CShownHeadings(contents.entries, contents.lines);
    }
    const RfcText text = Text(mode);
    return CShownHeadings(text.headings, text.sectionLines);
}
