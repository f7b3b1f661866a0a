// Makes the PDF files that Qt's PDF engine writes smaller without changing what they show. The
// engine places every glyph with an operator of its own ("90 0 Td <0041> Tj"), some twenty bytes a
// character before compression; where a glyph stands exactly where the one before it leaves off, as
// in every run of a fixed-pitch line, the glyphs join one string shown by one operator. The file is
// written anew in the form of PDF 1.5, its small objects packed together and its table of objects
// a packed stream.
#pragma once

#include <QByteArray>

class QIODevice;

// The same document with its text runs joined; positions, fonts, colours and everything else stay
// as they are. A file laid out other than as the engine writes it comes back unchanged.
QByteArray CompactPdfText(const QByteArray& pdf);
// The same, written to out as it is made, one object at a time, so that only the input and one page
// are in memory: the input may be a file mapped into memory. False when the file is laid out other
// than as the engine writes it or a write failed; out then holds an unfinished copy to be discarded.
bool CompactPdfText(const QByteArray& pdf, QIODevice& out);
