// Turns a document text's bytes into the text the screen shows.
#pragma once

#include <QString>

#include <cstddef>

// How bytes become text: decided by the caller for a whole file (so that its texts and labels read
// alike), or by looking at these bytes alone.
enum class TextCodec { Detect, Utf8, Windows1252 };

// Valid UTF-8 decodes as UTF-8 (a leading byte-order mark shows as nothing), anything else as
// Windows-1252. Carriage returns and form feeds are left out, so that only line feeds end lines
// and a form feed does not start one; other characters that Qt would take as line breaks become
// spaces, so that the control's lines stay the text's lines.
QString DecodeDocumentText(const char* bytes, std::size_t length, TextCodec codec = TextCodec::Detect);

// A short label out of a document text (a heading line), every character kept. Detect: UTF-8 when
// valid, else Windows-1252; forced UTF-8 shows bytes that are not as replacement characters.
QString DecodeLabel(const char* bytes, std::size_t length, TextCodec codec = TextCodec::Detect);
