// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/result.h"

#include <QFont>
#include <QPrinterInfo>
#include <QString>
#include <QStringList>

class QPrinter;

namespace melvora {

class SheetEditor;

// Below this size a line too long for the page is cut at the right margin rather than printed
// smaller still.
inline constexpr double MinPrintPoints = 6.0;

// How a sheet goes on paper: one printed line per line, never wrapped, tabs at 8-column stops.
struct PrintLayout {
    // The size the text is printed at: the sheet's own, or smaller so the longest line fits the
    // page width, but never under MinPrintPoints.
    double points = 0;
    // Per page, the index of its first line; the last page runs to the end.
    QList<int> pageStarts;
    // The first line still wider than the page at that size, cut at the margin; -1 for none.
    int firstCutLine = -1;
};

// With keepPairs a line at an even index (a chord line) never ends a page while the lyric line
// after it exists, so the two always share a page.
PrintLayout layOutForPrinting(QPrinter &printer, const QStringList &lines, const QFont &font,
                              bool keepPairs);

// Prints the lines as layOutForPrinting lays them out; false when the printer could not start.
// laidOut, when given, gets the layout printed.
bool printLines(QPrinter &printer, const QStringList &lines, const QFont &font, bool keepPairs,
                PrintLayout *laidOut = nullptr);

// The font the editor shows, sized in points. zoom is how much the window enlarges the sheet
// on screen: paper gets the sheet's own size whatever the window's.
QFont printFont(const SheetEditor &editor, double zoom = 1.0);

// What to tell of a line cut at the margin ("La riga 3 è più larga della pagina: ..."); empty
// when none is.
QString cutLineNotice(const PrintLayout &layout);

// The printer F7 and F8 print on: the default one, or the first installed when none is default.
QPrinterInfo directPrinter();

// Prints the editor's whole text on directPrinter() as one job with the given title, over as many
// pages as it needs, without a dialog; the error names the printer and says what went wrong.
Result<void> printOnDefaultPrinter(const SheetEditor &editor, const QString &title, bool keepPairs,
                                   double zoom = 1.0, PrintLayout *laidOut = nullptr);

} // namespace melvora
