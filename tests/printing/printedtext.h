// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace melvora {

// A word as poppler reads it back from a printed PDF, in points from the page's top left.
struct PrintedWord {
    QString text;
    double left = 0;
    double right = 0;
    double top = 0;
};

// Per page, its printed lines top to bottom, each its words left to right.
using PrintedPages = QList<QList<QList<PrintedWord>>>;

PrintedPages readPrintedWords(const QString &pdf);

// A word of a sheet line and the column it starts at.
struct ColumnWord {
    int column = 0;
    QString text;
    friend bool operator==(const ColumnWord &, const ColumnWord &) = default;
};
using ColumnLine = QList<ColumnWord>;

// The words of a line with tabs reaching the next multiple of 8 columns, as the screen shows it.
ColumnLine columnWords(const QString &line);

// The printed lines of all pages as columns: the left edge is the leftmost word of the printout,
// the cell width is measured on the longest word.
QList<ColumnLine> printedColumns(const PrintedPages &pages);

QString describe(const QList<ColumnLine> &lines);

} // namespace melvora
