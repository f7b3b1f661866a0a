// The RFC Editor's errata list as the program keeps it: a JSON array of objects, one per erratum,
// read by a small reader of our own that knows only that shape, so that the window program and
// scrivolo-text read it alike and neither needs Qt. The reader is strict about the JSON itself and
// lenient about the list: an element that is no object, a field of the wrong type or a field that
// is missing or null is passed over, and what stands before a fault in the JSON is kept. It never
// recurses and keeps no more than the errata it returns, so a hostile file costs time and memory in
// proportion to its size and no more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Erratum {
    uint64_t id = 0;     // errata_id; 0 when the list gives none that reads as a number
    std::string docId;   // doc-id as written: "RFC8446"
    unsigned rfc = 0;    // the number in docId, 0 when it names no RFC
    std::string status;  // errata_status_code: "Verified", "Reported", "Held for Document Update", "Rejected"
    std::string type;    // errata_type_code: "Technical", "Editorial"
    std::string section; // "4.1", "Appendix A", "GLOBAL", empty, or the submitter's own words
    std::string origText; // the texts keep the list's CR LF line ends
    std::string correctText;
    std::string notes;
    std::string submitDate;
    std::string submitterName;
    std::string verifierName;
    std::string updateDate;
};

struct ErrataList {
    std::vector<Erratum> errata;
    // Elements of the array that were no erratum: not an object, or without a doc-id.
    std::size_t skipped = 0;
    // Empty when the whole list was read; else what stopped the reading, with the byte where it did.
    // The errata before that point are kept.
    std::string error;
    // Nothing could be read from it: the one message to show is error.
    bool Unreadable() const { return !error.empty() && errata.empty() && skipped == 0; }
};

// The number of an RFC's document id: "RFC8446", "rfc0793" give 8446 and 793; anything else 0.
unsigned RfcNumberOfDocId(std::string_view docId);

// Reads a list from its JSON text. With rfc nonzero only that RFC's errata are kept (the others are
// read and dropped, not counted as skipped).
ErrataList ReadErrataList(std::string_view json, unsigned rfc = 0);

// The most of a list file that is read; a longer file is read up to here, and the errata read are kept.
inline constexpr std::size_t ERRATA_LIST_READ_LIMIT = 256u << 20;

// Reads a list file; a file that cannot be opened or read gives only an error naming the reason.
ErrataList ReadErrataFile(const std::string& path, unsigned rfc = 0);

// "errata.json", the list's name in the library folder.
inline constexpr const char* ERRATA_LIST_FILE_NAME = "errata.json";
