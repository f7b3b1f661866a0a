// Fills a document from texts and line arrays given in memory, in place of a load: for tests that
// need a document whose index no scan of its text would give, and for the views shown on it.
#pragma once

#include "rfc_document.h"

#include <string_view>
#include <vector>

class CRfcDocumentBuilder {
public:
    // Works on doc, which keeps whatever the builder is not told to change.
    explicit CRfcDocumentBuilder(CRfcDocument& doc) : m_doc(doc) {}

    // Both texts, as a load would have made them (line ends CR LF); the document is loaded, the
    // whole text shown, and the index left empty.
    CRfcDocumentBuilder& Texts(std::string_view original, std::string_view noHF);
    // The line of each form feed of the original text.
    CRfcDocumentBuilder& PageLines(CDWordArray lines, bool lastBreakEndsText = false);
    // The headings of a mode's text on the given lines, in text order: each a heading of level 1
    // labelled with its line, as the section scan labels one.
    CRfcDocumentBuilder& SectionLines(DisplayMode mode, const CDWordArray& lines);

private:
    CRfcDocument& m_doc;
};
