// How the program reads the bytes of a text as characters, for output that must be Unicode
// (the JSON of scrivolo-text): UTF-8 when a text is UTF-8, Windows-1252 when it is not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The decision the viewer makes for a whole text: the bytes are valid UTF-8, or would be but for a
// sequence cut at their end (as where the read limit cut a file) and hold more than ASCII before it.
// Plain ASCII is UTF-8 too.
bool IsUtf8Text(std::string_view bytes);

// The bytes as UTF-8, read as UTF-8 (utf8 set) or as Windows-1252. A sequence that is not valid
// UTF-8, such as a character cut at the end of a heading, becomes U+FFFD; Windows-1252 bytes that
// name no character keep their own code point, as the viewer shows them.
std::string ToUtf8(std::string_view bytes, bool utf8);
