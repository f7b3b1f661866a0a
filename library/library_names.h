// How the library index names its documents: "RFC8446" for rfc8446.txt, rfc8446.txt.gz or the
// words "8446" / "RFC 8446"; a draft by its lower-case name with its version, as its file is named.
#pragma once

#include <string>
#include <string_view>

// The document a library file holds, or empty when the name is not one of a library file
// (rfcN.txt, rfcN.txt.gz in any case, draft-NAME.txt, draft-NAME.txt.gz).
std::string DocumentNameOfFile(std::string_view fileName);

// The document that a reader's words name ("8446", "rfc8446", "RFC 8446", "RFC8446.txt", a
// draft's name), or empty.
std::string NormaliseDocumentName(std::string_view words);

// The RFC's number, 0 for a draft.
unsigned DocumentNumber(std::string_view name);
