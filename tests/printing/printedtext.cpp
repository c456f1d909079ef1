// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/printing/printedtext.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace melvora {

using namespace Qt::StringLiterals;

// Runs pdftotext on the file and regroups its words into lines. A timeout of 30 s, a failed run or
// a file with no readable words returns no pages, which callers polling for a finished printout
// take as not ready yet.
PrintedPages readPrintedWords(const QString &pdf)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    const QString xml = QString::fromUtf8(process.readAllStandardOutput());
    // Captures xMin, yMin, xMax and the text; yMax is matched but not kept.
    static const QRegularExpression word(u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                         u"xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"_s);
    PrintedPages pages;
    // The part before the first "<page " is the header, so page texts start at index 1.
    const QStringList pageTexts = xml.split(u"<page "_s);
    for (qsizetype p = 1; p < pageTexts.size(); ++p) {
        QList<PrintedWord> words;
        for (const QRegularExpressionMatch &m : word.globalMatch(pageTexts[p])) {
            QString text = m.captured(4);
            text.replace(u"&amp;"_s, u"&"_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
            words.append({text, m.captured(1).toDouble(), m.captured(3).toDouble(),
                          m.captured(2).toDouble()});
        }
        // A stable sort by top keeps pdftotext's order among words of equal top before they are
        // grouped.
        std::stable_sort(words.begin(), words.end(),
                         [](const auto &a, const auto &b) { return a.top < b.top; });
        QList<QList<PrintedWord>> lines;
        // Each word is compared with the line's first word, so lines cannot drift: tops 100.0,
        // 100.8 and 101.6 make two lines, because 101.6 is 1.6 below 100.0.
        for (const PrintedWord &w : words) {
            // Words of one printed line share their top, give or take rounding.
            if (lines.isEmpty() || std::abs(lines.last().first().top - w.top) > 1.0)
                lines.append(QList<PrintedWord>());
            lines.last().append(w);
        }
        for (auto &line : lines)
            std::sort(line.begin(), line.end(),
                      [](const auto &a, const auto &b) { return a.left < b.left; });
        pages.append(lines);
    }
    return pages;
}

ColumnLine columnWords(const QString &line)
{
    ColumnLine words;
    int column = 0;
    for (const QChar c : line) {
        if (c == u'\t' || c == u' ') {
            // A tab at column 3 reaches (3/8+1)*8 = 8, and a tab at column 8 reaches 16; a space
            // adds one.
            column = c == u'\t' ? (column / 8 + 1) * 8 : column + 1;
            continue;
        }
        // A word starts wherever a character does not directly follow the last word, so "Do   Sol"
        // gives Do at 0 and Sol at 5.
        if (words.isEmpty() || words.last().column + words.last().text.size() != column)
            words.append({column, QString()});
        words.last().text.append(c);
        ++column;
    }
    return words;
}

QList<ColumnLine> printedColumns(const PrintedPages &pages)
{
    // The left edge and cell width are taken over every page. The cell comes from the first of the
    // longest words, since ties do not replace it.
    double left = std::numeric_limits<double>::max();
    double cell = 0;
    qsizetype longest = 0;
    for (const auto &page : pages)
        for (const auto &line : page)
            for (const PrintedWord &w : line) {
                left = std::min(left, w.left);
                if (w.text.size() > longest) {
                    longest = w.text.size();
                    cell = (w.right - w.left) / double(w.text.size());
                }
            }
    QList<ColumnLine> lines;
    // Pages are flattened into one list of lines. A word 18 pt right of the leftmost word, with a
    // 6 pt cell, lands at column 3.
    for (const auto &page : pages)
        for (const auto &line : page) {
            ColumnLine columns;
            for (const PrintedWord &w : line)
                columns.append({int(std::lround((w.left - left) / cell)), w.text});
            lines.append(columns);
        }
    return lines;
}

// Gives text like "Do@0 Sol@5 | prima@0 riga@6" for a failed comparison.
QString describe(const QList<ColumnLine> &lines)
{
    QStringList out;
    for (const ColumnLine &line : lines) {
        QStringList words;
        for (const ColumnWord &w : line)
            words << u"%1@%2"_s.arg(w.text).arg(w.column);
        out << words.join(u' ');
    }
    return out.join(u" | "_s);
}

} // namespace melvora
