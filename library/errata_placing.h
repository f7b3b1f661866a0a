// Where an erratum belongs in a document: the lines of both texts that hold the text it corrects,
// found with whitespace and line breaks evened out and the page furniture left out; failing that the
// heading of its section; failing that the top. No window, no Qt: the view marks these lines, and
// scrivolo-text prints them.
#pragma once

#include "errata_list.h"
#include "rfc_document.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ErratumPlacedAt { Text, Section, Top };

// "text", "section", "top".
const char* ErratumPlacedAtName(ErratumPlacedAt at);

// Lines of one text: the first, and how many from there (at least one, except in an empty text).
struct ErratumLines {
    uint32_t line = 0;
    uint32_t lines = 0;
    bool operator==(const ErratumLines&) const = default;
};

struct ErratumPlace {
    ErratumPlacedAt placed = ErratumPlacedAt::Top;
    ErratumLines original; // in the text as printed, furniture between the lines included
    ErratumLines noHF;     // in the text without furniture
};

// What an erratum's section field points at. Submitters write "4.1", "4.1.", "Appendix A", "E.1",
// "3.9 Page 67", "In Section 3.7, page 43, it says:", "Abstract", "GLOBAL" or nothing.
struct ErratumSection {
    enum class Kind { None, Number, Appendix, Named };
    Kind kind = Kind::None;
    std::string name; // "4.1", "A.1", or the heading's words ("Abstract") for Named
    bool operator==(const ErratumSection&) const = default;
};
ErratumSection ParseErratumSection(std::string_view section);

// The pieces of an erratum's original text to find, in order, with their whitespace runs made one
// space: the submitter's "Section 4 says:" and "It should say:" lines and what follows the latter
// are dropped, and "[...]" or "..." split the quote into pieces that the text holds with other
// text between them. Pieces without a letter or digit are dropped.
std::vector<std::string> QuotedPieces(std::string_view origText);

// The places of a document's errata, one per erratum in the same order.
std::vector<ErratumPlace> PlaceErrata(const CRfcDocument& doc, const std::vector<Erratum>& errata);
