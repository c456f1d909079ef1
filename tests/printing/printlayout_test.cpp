// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/printing/printedtext.h"
#include "widgets/fixedfont.h"
#include "widgets/printing.h"

#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace melvora;

using namespace Qt::StringLiterals;

namespace {

QFont sheetFont(double points)
{
    QFont font = courierFont(12);
    font.setPointSizeF(points);
    return font;
}

void setUpPrinter(QPrinter &printer, const QString &file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

// Chords every ten columns, as far as the line goes.
QString chordsEveryTenColumns(int columns)
{
    QString line;
    while (line.size() + 10 <= columns)
        line += u"Do%1"_s.arg(line.size(), 3, 10, QLatin1Char('0')).leftJustified(10);
    return line;
}

} // namespace

// Printing into a PDF file: how a sheet is laid out on paper, without a print queue.
class PrintLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void linesKeepTheirColumns_data();
    void linesKeepTheirColumns();
    void tooLongEvenAtTheSmallestSizeIsCut();
    void chordLineAndLyricShareAPage();

private:
    QTemporaryDir m_dir;
};

void PrintLayoutTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext is missing (scripts/setup installs poppler-utils)");
}

void PrintLayoutTest::linesKeepTheirColumns_data()
{
    QTest::addColumn<QStringList>("sheet");
    QTest::addColumn<double>("sheetPoints");
    QTest::addColumn<double>("printedPoints");
    const QStringList song{u"       Rem    Lam           Rem    Lam"_s,
                           u"Quando la notte scende sulla città"_s,
                           u"Fa          Do/Mi     Sol4   Sol"_s, u"e il vento porta via"_s};
    // 38 columns at 24 points are wider than A4 less its margins: wrapped before.
    QTest::newRow("wider than the page at the sheet's size") << song << 24.0 << 22.3;
    QTest::newRow("fits at the sheet's size, printed at it") << song << 11.0 << 11.0;
    QTest::newRow("tabs at 8-column stops")
        << QStringList{u"Do\tSol\tLa-"_s, u"per\tte\tperché"_s, u"Re\t\tMi"_s, u"abc"_s} << 10.0
        << 10.0;
    QTest::newRow("a long line shrinks the whole printout")
        << QStringList{chordsEveryTenColumns(120), u"testo"_s} << 12.0 << 7.0;
}

void PrintLayoutTest::linesKeepTheirColumns()
{
    QFETCH(QStringList, sheet);
    QFETCH(double, sheetPoints);
    QFETCH(double, printedPoints);
    const QString file = m_dir.filePath(u"columns.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, file);
    QVERIFY(printLines(printer, sheet, sheetFont(sheetPoints), true));

    QList<ColumnLine> expected;
    for (const QString &line : sheet)
        expected.append(columnWords(line));
    const PrintedPages pages = readPrintedWords(file);
    QCOMPARE(pages.size(), 1);
    const QList<ColumnLine> printed = printedColumns(pages);
    QVERIFY2(printed == expected, qPrintable(describe(printed)));
    // The face's cell is 0.6 of its size: the size printed, never above the sheet's.
    const PrintedWord &first = pages[0][0][0];
    const double cell = (first.right - first.left) / double(first.text.size());
    QVERIFY2(std::abs(cell / 0.6 - printedPoints) < printedPoints * 0.04,
             qPrintable(u"printed at %1 pt"_s.arg(cell / 0.6)));
}

void PrintLayoutTest::tooLongEvenAtTheSmallestSizeIsCut()
{
    const QStringList sheet{chordsEveryTenColumns(300), u"testo"_s};
    const QString file = m_dir.filePath(u"cut.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, file);
    QVERIFY(printLines(printer, sheet, sheetFont(12), true));
    const PrintLayout layout = layOutForPrinting(printer, sheet, sheetFont(12), true);
    QCOMPARE(layout.points, MinPrintPoints);
    // Said, not silently dropped: the window shows it under the sheet and in the preview.
    QCOMPARE(layout.firstCutLine, 0);
    QCOMPARE(cutLineNotice(layout),
             u"La riga 1 è più larga della pagina: stampata tagliata al margine"_s);

    const QList<ColumnLine> printed = printedColumns(readPrintedWords(file));
    QCOMPARE(printed.size(), 2);
    const ColumnLine chords = columnWords(sheet[0]);
    // What the page has room for, at the columns it has on screen; the rest is cut, not wrapped.
    QVERIFY(printed[0].size() >= 10 && printed[0].size() < chords.size());
    for (qsizetype i = 0; i < printed[0].size(); ++i) {
        QCOMPARE(printed[0][i].column, chords[i].column);
        // The word at the edge may be cut within.
        QVERIFY(chords[i].text.startsWith(printed[0][i].text));
    }
    QCOMPARE(printed[1], columnWords(sheet[1]));
}

void PrintLayoutTest::chordLineAndLyricShareAPage()
{
    QStringList sheet;
    for (int i = 0; i < 301; ++i)
        sheet << (i % 2 == 0 ? u"Do   Sol7   La-   %1"_s : u"parole della strofa %1"_s)
                     .arg(i, 3, 10, QLatin1Char('0'));
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, m_dir.filePath(u"pairs.pdf"_s));
    // Sizes at which a page holds an odd number of lines, where a page would end on chords.
    QList<double> oddSizes;
    for (double points = 8; points <= 20; points += 0.5) {
        const PrintLayout lyrics = layOutForPrinting(printer, sheet, sheetFont(points), false);
        QVERIFY(lyrics.pageStarts.size() > 1);
        if (lyrics.pageStarts[1] % 2 == 1)
            oddSizes << points;
        const PrintLayout sheetPages = layOutForPrinting(printer, sheet, sheetFont(points), true);
        for (int start : sheetPages.pageStarts)
            QVERIFY2(start % 2 == 0,
                     qPrintable(u"%1 pt: a page starts at line %2"_s.arg(points).arg(start)));
    }
    QVERIFY(!oddSizes.isEmpty());

    // Printed at one of them, each page begins with a chord line.
    const QString file = m_dir.filePath(u"pairs-printed.pdf"_s);
    setUpPrinter(printer, file);
    QVERIFY(printLines(printer, sheet, sheetFont(oddSizes.first()), true));
    const PrintedPages pages = readPrintedWords(file);
    QVERIFY(pages.size() > 1);
    int next = 0;
    for (const auto &page : pages) {
        QVERIFY(page.first().first().text.startsWith(u"Do"_s));
        for (const auto &line : page) {
            QCOMPARE(line.last().text.toInt(), next);
            ++next;
        }
    }
    QCOMPARE(next, 301);
}

QTEST_MAIN(PrintLayoutTest)
#include "printlayout_test.moc"
