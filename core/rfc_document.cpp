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

void CRfcDocument::LoadRfc(CFile* pFile) {
    m_szOriginal.Clear();
    m_szRaw.Clear();
    m_nOriginalLength = m_nNoHFLength = m_nRawLength = 0;

    const std::size_t n = pFile->Read(m_szRaw.data(), RFC_READ_LIMIT);
    m_szRaw.MarkUsed(n);
    m_nRawLength = n;

    m_nOriginalLength = BuildOriginalText(m_szRaw, n, m_szOriginal);
    m_szOriginal.MarkUsed(m_nOriginalLength + 1);

    m_szNoHF.Clear();
    m_nNoHFLength = BuildNoHFText(m_szRaw, n, m_szNoHF);
    m_szNoHF.MarkUsed(m_nNoHFLength + 1);

    FillIndexBars();
}

void CRfcDocument::FillIndexBars() {
    const CDWordArray breaks = ScanPageBreaks(m_szOriginal);
    m_arPageLines.insert(m_arPageLines.end(), breaks.begin(), breaks.end());
    for (const SectionHeading& h : ScanSectionHeadings(m_szOriginal))
        m_arSectionLines.push_back(h.line);
    for (const SectionHeading& h : ScanSectionHeadings(m_szNoHF))
        m_arSectionLinesNoHF.push_back(h.line);
}
