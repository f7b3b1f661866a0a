// Printing a text document line by line: one block is one printed line, never wrapped, drawn in the
// fonts and colours of its character formats. Print, Print Preview and printing to PDF all go through here.
#pragma once

#include <QMargins>
#include <QRectF>
#include <QTextFormat>
#include <QVector>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;

// A character format may carry, in this property, the colour that it prints in where the screen shows
// another (light text on a dark page); sheets are always white.
inline constexpr int PRINT_FOREGROUND_PROPERTY = QTextFormat::UserProperty + 1;

// Half an inch on every side of the paper, in twips (1440 to the inch, 20 to the point).
inline constexpr int PRINT_MARGIN_TWIPS = 720;
// The margins that sheets are laid out within unless the user sets others in Page Setup.
inline constexpr QMargins PRINT_MARGINS_TWIPS{PRINT_MARGIN_TWIPS, PRINT_MARGIN_TWIPS, PRINT_MARGIN_TWIPS,
                                              PRINT_MARGIN_TWIPS};
// A tab stop every eight columns, on paper as on screen.
inline constexpr int TAB_COLUMNS = 8;

// The character positions [start, stop) that one sheet prints.
struct SheetRange {
    int start = 0;
    int stop = 0;

    friend bool operator==(const SheetRange&, const SheetRange&) = default;
};

// The rectangle inside the margins (in twips, measured from the edges of the paper) of the device's paper,
// in the coordinates of a painter begun on the device (device pixels, origin at the top left of the
// printable area). The device's own page margins play no part: they only say where that area lies.
QRectF PrintRectangle(const QPagedPaintDevice& device, const QMargins& marginsTwips = PRINT_MARGINS_TWIPS);

// Lays out the lines of doc from position start up to stop (-1: the end of the text) from the top of
// printRect, in fonts scaled for the painter's device, and draws them when draw is true; text beyond the
// right edge is clipped. Returns where it stopped: the start of the first block that did not fit below
// the others, or stop (the end) when everything fitted. The first line is always placed, clipped if it
// is taller than the rectangle, so that a loop over sheets always advances.
int FormatRange(QPainter& painter, const QTextDocument& doc, const QRectF& printRect, int start, int stop,
                bool draw);
// The same without drawing, for a device that no painter is active on (a printer before its job starts).
int MeasureRange(const QPaintDevice& device, const QTextDocument& doc, const QRectF& printRect, int start,
                 int stop);

// Divides doc into sheets. With no page breaks the text flows from sheet to sheet. Otherwise each page
// break position (the start of a page break's line, in text order) starts a new sheet: the sheets cover
// [0, P1), [P1, P2), ..., [Pk, end), and a page too long for its sheet goes on over further sheets. A
// continuation that would hold nothing but blank lines is not started; every break starts a sheet, a
// blank page between two breaks and the last break included, so a caller leaves out a break that should
// start none (the view does so for a form feed that only closes the text).
QVector<SheetRange> PlanSheets(const QTextDocument& doc, const QPagedPaintDevice& device,
                               const QVector<int>& pageBreakStarts,
                               const QMargins& marginsTwips = PRINT_MARGINS_TWIPS);

// Prints sheets fromPage to toPage (1-based; 0 for either means from the first or to the last sheet),
// one sheet to a page, in the printer's page order. Returns false when printing cannot start or a new
// page cannot be begun (an unwritable PDF file, for one). Works on QPrintPreviewDialog's printer too.
bool PrintSheets(QPrinter& printer, const QTextDocument& doc, const QVector<SheetRange>& sheets, int fromPage,
                 int toPage, const QMargins& marginsTwips = PRINT_MARGINS_TWIPS);

// Plans the sheets for the printer's paper and prints the range chosen in the printer's settings.
bool PrintDocument(QPrinter& printer, const QTextDocument& doc, const QVector<int>& pageBreakStarts,
                   const QMargins& marginsTwips = PRINT_MARGINS_TWIPS);
