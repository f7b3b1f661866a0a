// What the library index keeps of one RFC or draft text: its sections without page furniture (the
// anchor a hit jumps to, the heading, the body as searchable words), the title, date and status
// that its first page states, and the RFCs and drafts that it cites. Built from the loaded
// document as the viewer loads it, so that an anchor found here is one the viewer finds.
#pragma once

#include "rfc_document.h"

#include <string>
#include <string_view>
#include <vector>

struct DigestSection {
    std::string anchor;  // "7.2", "A.1"; empty for the text before the first heading
    std::string heading; // the heading line, white space collapsed, UTF-8
    std::string body;    // the section's lines after its heading, white space collapsed, UTF-8
};

// A Normative References subsection makes a citation normative; any other mention is informative.
enum class CitationKind { Normative = 0, Informative = 1 };

struct DigestCitation {
    std::string target; // "RFC5246" or a draft's name
    CitationKind kind = CitationKind::Informative;
};

struct RfcDigest {
    std::string title;  // from the title lines of the first page, UTF-8; empty when none is found
    std::string month;  // "August", from the date of the first page's header
    std::string year;   // "2018"
    std::string status; // the header's "Category:", as written
    // What the header's own "Obsoletes:" and "Updates:" lines name ("RFC5246"), for a library
    // without the RFC index.
    std::vector<std::string> obsoletes, updates;
    std::vector<DigestSection> sections;
    std::vector<DigestCitation> cites; // each target once, normative where any mention is
};

// fileName (without its folder) tells the document's own number, whose mentions are no citation.
RfcDigest DigestDocument(const CRfcDocument& doc, std::string_view fileName);

// Runs of white space (line ends included) made one space, none at the ends.
std::string CollapseSpace(std::string_view text);
