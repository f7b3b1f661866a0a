// Text from outside (file names, headings, what the user typed) shown where Qt would take text that
// looks like markup for rich text: tooltips and message boxes show it as the characters it is.
#pragma once

#include <QString>

// The tooltip that shows text as it stands: unchanged when Qt would show it as plain text anyway,
// else escaped into rich text that reads the same.
QString PlainToolTip(const QString& text);
