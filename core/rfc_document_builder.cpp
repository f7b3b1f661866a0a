// The builder writes the document's members as a load would, each text with its zero byte and
// nothing of an earlier text behind it, so that a view reads a built document as a loaded one.
#include "rfc_document_builder.h"

#include "text_encoding.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Copies text into buffer with its zero byte; what an earlier text left beyond it is zeroed.
std::size_t Fill(CTextBuffer& buffer, std::string_view text) {
    const std::size_t n = std::min(text.size(), RFC_TEXT_CAP);
    buffer.MarkUsed(n + 1);
    std::memcpy(buffer.data(), text.data(), n);
    buffer.data()[n] = 0;
    buffer.KeepOnly(n + 1);
    return n;
}

// The line's first SECTION_LINE_MAX bytes, line end included, or nothing past the text's end.
std::string LineText(const char* text, std::size_t length, uint32_t line) {
    std::size_t start = FirstLineStart(text, length);
    for (uint32_t n = 0; n < line && start < length; ++n) {
        const void* lf = std::memchr(text + start, '\n', length - start);
        start = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) + 1 : length;
    }
    const std::size_t limit = std::min(length - start, SECTION_LINE_MAX);
    const void* lf = std::memchr(text + start, '\n', limit);
    const std::size_t kept =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - (text + start)) + 1 : limit;
    return std::string(text + start, kept);
}

} // namespace

CRfcDocumentBuilder& CRfcDocumentBuilder::Texts(std::string_view original, std::string_view noHF) {
    m_doc.m_nOriginalLength = Fill(m_doc.m_szOriginal, original);
    m_doc.m_nNoHFLength = Fill(m_doc.m_szNoHF, noHF);
    m_doc.m_szRaw.Clear();
    m_doc.m_nRawLength = std::max(m_doc.m_nOriginalLength, m_doc.m_nNoHFLength);
    m_doc.m_nShownOriginal = m_doc.m_nShownNoHF = m_doc.m_nRawLength;
    m_doc.m_bLongerThanRead = false;
    m_doc.m_bUtf8 = IsUtf8Text(std::string_view(m_doc.m_szOriginal, m_doc.m_nOriginalLength));
    m_doc.m_pageIndex = CPageIndex();
    m_doc.m_arSectionLines.clear();
    m_doc.m_arSectionLinesNoHF.clear();
    m_doc.m_arSectionHeadings.clear();
    m_doc.m_arSectionHeadingsNoHF.clear();
    m_doc.ForgetFullContents();
    m_doc.m_bLoaded = true;
    return *this;
}

CRfcDocumentBuilder& CRfcDocumentBuilder::PageLines(CDWordArray lines, bool lastBreakEndsText) {
    m_doc.m_pageIndex = CPageIndex(std::move(lines), lastBreakEndsText);
    return *this;
}

CRfcDocumentBuilder& CRfcDocumentBuilder::SectionLines(DisplayMode mode, const CDWordArray& lines) {
    const bool original = mode == DisplayMode::Original;
    const char* text = original ? m_doc.m_szOriginal.data() : m_doc.m_szNoHF.data();
    const std::size_t length = original ? m_doc.m_nOriginalLength : m_doc.m_nNoHFLength;
    std::vector<SectionHeading> headings;
    headings.reserve(lines.size());
    for (const uint32_t line : lines)
        headings.push_back(SectionHeading{line, 1, LineText(text, length, line)});
    (original ? m_doc.m_arSectionLines : m_doc.m_arSectionLinesNoHF) = lines;
    (original ? m_doc.m_arSectionHeadings : m_doc.m_arSectionHeadingsNoHF) = std::move(headings);
    // The full contents read the headings: they are read again when next asked for.
    m_doc.ForgetFullContents();
    return *this;
}
