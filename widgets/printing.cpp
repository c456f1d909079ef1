// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/printing.h"

#include "text/utf8.h"
#include "widgets/sheeteditor.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace melvora {

namespace {

// Tabs as the blanks that reach the sheet's stops, so the printer's own stops play no part.
QString expandTabs(const QString &line)
{
    // A line with no tab is returned as it is, without being rebuilt.
    if (!line.contains(QLatin1Char('\t')))
        return line;
    QString out;
    qsizetype column = 0;
    for (const QChar c : line) {
        if (c == QLatin1Char('\t')) {
            // At 8-column stops a tab at column 5 becomes 3 blanks, and a tab at column 8 becomes
            // a full 8.
            const qsizetype blanks = qsizetype(TabColumns) - column % qsizetype(TabColumns);
            out.append(QString(blanks, QLatin1Char(' ')));
            column += blanks;
            continue;
        }
        out.append(c);
        // A low surrogate completes a pair whose high half was already counted, so a character
        // outside the Basic Multilingual Plane takes one column.
        if (!c.isLowSurrogate())
            ++column;
    }
    return out;
}

QStringList expandedLines(const QStringList &lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines)
        out.append(expandTabs(line));
    return out;
}

QFont sizedFont(QFont font, double points)
{
    // A size in points is converted by the printer at its own resolution, so the text keeps its
    // physical size on paper.
    font.setPointSizeF(points);
    // Kerning would move a chord off its column.
    font.setKerning(false);
    return font;
}

QRectF printableArea(QPrinter &printer)
{
    // Only the size of the printable rectangle is kept, since the painter's origin is already at
    // its top-left corner.
    const QRect r = printer.pageLayout().paintRectPixels(printer.resolution());
    return QRectF(0, 0, r.width(), r.height());
}

PrintLayout layOut(QPrinter &printer, const QStringList &lines, const QFont &font, bool keepPairs)
{
    PrintLayout layout;
    const QRectF area = printableArea(printer);
    // A font that has no point size, such as one sized in pixels, is printed at 9 points.
    const double sheetPoints = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    layout.points = sheetPoints;
    double widest = 0;
    {
        // Widths are measured on the printer device, so they are in the same dots as the area they
        // are compared with.
        const QFontMetricsF metrics(sizedFont(font, sheetPoints), &printer);
        for (const QString &line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // For example, with a 10 pt sheet, a widest line of 1200 dots and a 1000-dot page: 10 * 1000 /
    // 1200 * 0.995 gives about 8.29 pt. A result under 6 is raised to 6.
    if (widest > area.width()) {
        // Advances grow in proportion to the size; a hair of room absorbs rounding.
        layout.points = std::max(MinPrintPoints, sheetPoints * area.width() / widest * 0.995);
    }

    const QFontMetricsF metrics(sizedFont(font, layout.points), &printer);
    // A line can stay too wide only when the size hit the floor; the exact comparison holds
    // because std::max then returned MinPrintPoints itself.
    if (widest > area.width() && layout.points == MinPrintPoints) {
        for (int i = 0; i < int(lines.size()); ++i) {
            if (metrics.horizontalAdvance(lines[i]) > area.width()) {
                layout.firstCutLine = i;
                break;
            }
        }
    }
    // The number of lines per page comes from the line spacing at the chosen size, and is at least
    // one even when a single line is taller than the page.
    const int perPage =
        std::max(1, static_cast<int>(area.height() / std::max(1.0, metrics.lineSpacing())));
    const int count = int(lines.size());
    int first = 0;
    do {
        layout.pageStarts.append(first);
        // With 5 lines per page and keepPairs, the first page would end at 5, but its last line,
        // index 4, is even and a line follows it. The page ends at 4 instead, and the next page
        // starts with that pair.
        int end = std::min(count, first + perPage);
        // A page may not part a chord line from its lyric line, unless one line is all it holds.
        if (keepPairs && end < count && (end - 1) % 2 == 0 && end - 1 > first)
            --end;
        first = end;
    } while (first < count);
    return layout;
}

} // namespace

PrintLayout layOutForPrinting(QPrinter &printer, const QStringList &lines, const QFont &font,
                              bool keepPairs)
{
    return layOut(printer, expandedLines(lines), font, keepPairs);
}

bool printLines(QPrinter &printer, const QStringList &lines, const QFont &font, bool keepPairs,
                PrintLayout *laidOut)
{
    // Tabs are expanded once, and the same expanded lines are both measured and drawn, so the
    // layout matches the print.
    const QStringList expanded = expandedLines(lines);
    const PrintLayout layout = layOut(printer, expanded, font, keepPairs);
    // laidOut is filled before the painter starts, so it holds the layout even when printing then
    // fails.
    if (laidOut)
        *laidOut = layout;
    QPainter painter;
    // When the printer cannot start, nothing is drawn and no page is produced.
    if (!painter.begin(&printer))
        return false;
    const QFont printed = sizedFont(font, layout.points);
    painter.setFont(printed);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(printed, &printer);
    const QRectF area = printableArea(printer);
    // A line wider than the page at the smallest size is cut at the margin, never wrapped.
    painter.setClipRect(area);
    for (qsizetype page = 0; page < layout.pageStarts.size(); ++page) {
        // Every page after the first opens with newPage; when that fails, printing stops there and
        // false is returned.
        if (page > 0 && !printer.newPage())
            return false;
        const int first = layout.pageStarts[page];
        const int end = page + 1 < layout.pageStarts.size() ? layout.pageStarts[page + 1]
                                                            : int(expanded.size());
        for (int i = first; i < end; ++i) {
            // The first baseline sits one ascent below the top of the area, and each later line on
            // the same page is one line spacing lower.
            const double baseline = metrics.ascent() + (i - first) * metrics.lineSpacing();
            painter.drawText(QPointF(0, baseline), expanded[i]);
        }
    }
    return painter.end();
}

QFont printFont(const SheetEditor &editor, double zoom)
{
    // A font sized in pixels would be laid out in the printer's dots and come out minute.
    QFont font = editor.font();
    // Pixels become points at the editor's logical DPI: 16 px at 96 DPI gives 12 pt.
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / editor.logicalDpiY());
    // A sheet shown in 15 pt at a zoom of 1.5 prints in 10 pt. A zoom of zero or below leaves the
    // size as it is.
    if (zoom > 0 && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() / zoom);
    return font;
}

QString cutLineNotice(const PrintLayout &layout)
{
    if (layout.firstCutLine < 0)
        return {};
    // The stored index counts from zero, so one is added for the message.
    return QStringLiteral("La riga %1 è più larga della pagina: stampata tagliata al margine")
        .arg(layout.firstCutLine + 1);
}

QPrinterInfo directPrinter()
{
    // The default printer comes first, then the first available one; with none, a null
    // QPrinterInfo is returned, which callers must check.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull())
        return info;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    return printers.isEmpty() ? QPrinterInfo() : printers.first();
}

Result<void> printOnDefaultPrinter(const SheetEditor &editor, const QString &title, bool keepPairs,
                                   double zoom, PrintLayout *laidOut)
{
    const QPrinterInfo info = directPrinter();
    if (info.isNull())
        return Error{ErrorKind::Other, "Nessuna stampante disponibile: impossibile stampare.", {}};
    // HighResolution makes the painter use the printer's own resolution, so the widths layOut
    // measures are the widths printed.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(title);
    // Margins of 15 mm on every side; the printable area that layOut measures is what lies inside
    // them.
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // The job counts as failed when painting could not start or end, or when the printer is left
    // in its error state.
    if (!printLines(printer, editor.lines(), printFont(editor, zoom), keepPairs, laidOut) ||
        printer.printerState() == QPrinter::Error)
        return Error{ErrorKind::Other, "Stampa non riuscita.", info.printerName().toStdString()};
    return {};
}

} // namespace melvora
