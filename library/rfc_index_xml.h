// What the library index takes from the RFC Editor's rfc-index.xml: per RFC its title, date,
// status and its obsoletes / updates relations. A small reader of just those elements, no Qt and
// no XML library: the file is machine-written and flat, so a scan for the entry elements suffices.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Named apart from the window program's entry of the index (a Qt type), as one program links both.
struct RfcIndexXmlEntry {
    std::string document; // "RFC8446"
    std::string title;    // entities decoded, white space collapsed
    std::string month;    // "August"
    std::string year;     // "2018"
    std::string status;   // "PROPOSED STANDARD"
    std::vector<std::string> obsoletes, obsoletedBy, updates, updatedBy; // "RFC5246", ...
};

// Every rfc-entry of the text that names its document; anything else is passed over, and a text
// cut in the middle gives the entries before the cut.
std::vector<RfcIndexXmlEntry> ParseRfcIndexXml(std::string_view xml);

// The month and year as a number that sorts by date: 201808 for August 2018; 0 when unknown.
int DateKey(std::string_view month, std::string_view year);
