#include "rfc_document.h"

#include "text_encoding.h"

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
    m_arPageLines.clear();
    m_arSectionLines.clear();
    m_arSectionLinesNoHF.clear();
    m_arSectionHeadings.clear();
    m_arSectionHeadingsNoHF.clear();
    m_bLoaded = false;
    m_bLastBreakEndsText = false;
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

    m_nOriginalLength = BuildOriginalText(m_szRaw, n, m_szOriginal);
    m_szOriginal.KeepOnly(m_nOriginalLength + 1);
    m_bUtf8 = IsUtf8Text(std::string_view(m_szOriginal, m_nOriginalLength));
    // Only a text that reached its cap can have left bytes out; the marking changes the bytes.
    m_nShownOriginal = m_nOriginalLength >= RFC_TEXT_CAP ? BytesBeforeTextCap(m_szRaw, n, false) : n;

    m_nNoHFLength = BuildNoHFText(m_szRaw, n, m_szNoHF);
    m_szNoHF.KeepOnly(m_nNoHFLength + 1);
    m_nShownNoHF = m_nNoHFLength >= RFC_TEXT_CAP ? BytesBeforeTextCap(m_szRaw, n, true) : n;

    // The copies drop zero bytes, so each text's length is where its NUL stands.
    m_arPageLines = ScanPageBreaks(m_szOriginal, m_nOriginalLength);
    m_bLastBreakEndsText = LastFormFeedEndsText(m_szOriginal, m_nOriginalLength);
    m_arSectionHeadings = ScanSectionHeadings(m_szOriginal, m_nOriginalLength);
    m_arSectionLines = LinesOf(m_arSectionHeadings);
    m_arSectionHeadingsNoHF = ScanSectionHeadings(m_szNoHF, m_nNoHFLength);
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
                       &m_arPageLines};
    return RfcText{m_szNoHF, m_nNoHFLength, m_arSectionLinesNoHF, m_arSectionHeadingsNoHF, nullptr};
}
