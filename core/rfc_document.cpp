#include "rfc_document.h"

#include <cstring>
#include <new>

#if defined(__linux__)
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#endif

CTextBuffer::CTextBuffer() : m_pBytes(static_cast<char*>(std::calloc(RFC_BUFFER_SIZE, 1))) {
    if (!m_pBytes)
        throw std::bad_alloc();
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

void CTextBuffer::Clear() {
    std::memset(m_pBytes.get(), 0, m_nUsed);
    m_nUsed = 0;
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
    m_szOriginal.Clear();
    m_szNoHF.Clear();
    m_szRaw.Clear();
    m_nOriginalLength = m_nNoHFLength = m_nRawLength = 0;
    m_arPageLines.clear();
    m_arSectionLines.clear();
    m_arSectionLinesNoHF.clear();
    m_arSectionHeadings.clear();
    m_arSectionHeadingsNoHF.clear();
    m_bLoaded = false;
    m_bLastBreakEndsText = false;

    const std::size_t n = pFile->Read(m_szRaw.data(), RFC_READ_LIMIT);
    m_szRaw.MarkUsed(n);
    m_nRawLength = n;
    if (n == 0)
        return;

    m_nOriginalLength = BuildOriginalText(m_szRaw, n, m_szOriginal);
    m_szOriginal.MarkUsed(m_nOriginalLength + 1);

    m_nNoHFLength = BuildNoHFText(m_szRaw, n, m_szNoHF);
    m_szNoHF.MarkUsed(m_nNoHFLength + 1);

    m_arPageLines = ScanPageBreaks(m_szOriginal);
    m_bLastBreakEndsText = LastFormFeedEndsText(m_szOriginal, m_nOriginalLength);
    m_arSectionHeadings = ScanSectionHeadings(m_szOriginal);
    m_arSectionLines = LinesOf(m_arSectionHeadings);
    m_arSectionHeadingsNoHF = ScanSectionHeadings(m_szNoHF);
    m_arSectionLinesNoHF = LinesOf(m_arSectionHeadingsNoHF);
    m_bLoaded = true;
}

RfcText CRfcDocument::Text(DisplayMode mode) const {
    if (mode == DisplayMode::Original)
        return RfcText{m_szOriginal, m_nOriginalLength, m_arSectionLines, m_arSectionHeadings,
                       &m_arPageLines};
    return RfcText{m_szNoHF, m_nNoHFLength, m_arSectionLinesNoHF, m_arSectionHeadingsNoHF, nullptr};
}
