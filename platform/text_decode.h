// Turns a document text's bytes into the text the screen shows.
#pragma once

#include <QString>

#include <cstddef>

// Valid UTF-8 decodes as UTF-8 (a leading byte-order mark shows as nothing), anything else as
// Windows-1252. Carriage returns and form feeds are left out, so that only line feeds end lines
// and a form feed does not start one; other characters that Qt would take as line breaks become
// spaces, so that the control's lines stay the text's lines.
QString DecodeDocumentText(const char* bytes, std::size_t length);

// A short label out of a document text (a heading line): UTF-8 when valid, else Windows-1252,
// every character kept.
QString DecodeLabel(const char* bytes, std::size_t length);
