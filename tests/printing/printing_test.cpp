// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form1.h"
#include "widgets/messages.h"
#include "tests/printing/printedtext.h"
#include "widgets/sheeteditor.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <map>

using namespace melvora;

using namespace Qt::StringLiterals;

namespace {

// Line i of the test sheet ends in its number, so every line can be found again in the printout.
QString numberedSheet(int lineCount)
{
    QStringList lines;
    for (int i = 0; i < lineCount; ++i) {
        const QString number = u"%1"_s.arg(i, 3, 10, QLatin1Char('0'));
        lines << (i % 2 == 0 ? u"Do   Sol7   La-   Fa   "_s : u"parole della strofa "_s) + number;
    }
    return lines.join(QLatin1Char('\n'));
}

QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What one print job left in the output folder, as poppler reads it back.
struct Printout {
    QString file;
    // Jobs that came with this print command.
    int jobs = 0;
    // Of the document, as pdfinfo reads it.
    QString title;
    // Per page, the numbers of the sheet lines printed on it, top to bottom.
    QList<QList<int>> pages;
    // Points from the top to the bottom of a printed word, which grows with the font.
    double textHeight = 0;
};

QList<int> flatten(const QList<QList<int>> &pages)
{
    QList<int> all;
    for (const QList<int> &page : pages)
        all << page;
    return all;
}

// cups-pdf names the file after the job's title, blanks made underscores; the document carries
// the title too.
bool titled(const Printout &printout)
{
    static const QRegularExpression jobTitle(u"^Stampa_del_testo-job_\\d+\\.pdf$"_s);
    return jobTitle.match(QFileInfo(printout.file).fileName()).hasMatch() &&
           printout.title.contains(u"Stampa del testo"_s);
}

QList<int> range(int first, int end, int step = 1)
{
    QList<int> numbers;
    for (int i = first; i < end; i += step)
        numbers << i;
    return numbers;
}

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sheetPrintsAsOneTitledJob_data();
    void sheetPrintsAsOneTitledJob();
    void lyricsPrintOnlyTheLyricLines();
    void fontPlusEnlargesTheSheetButNotTheLyrics();
    void longLinesPrintLineForLine_data();
    void longLinesPrintLineForLine();

private:
    Printout printWith(QAction *action);
    std::map<int, QString> printedFiles() const;
    // The ids of the queue's jobs that lpstat lists for -W which.
    QSet<int> jobs(const QString &which) const;

    QString m_queue;
    QDir m_out;
    QStringList m_messages;
};

void PrintingTest::initTestCase()
{
    m_queue = qEnvironmentVariable("MELVORA_PRINT_QUEUE");
    const QString out = qEnvironmentVariable("MELVORA_PRINT_OUT");
    if (m_queue.isEmpty() || out.isEmpty())
        QSKIP("no test print queue: run under scripts/print-server (scripts/test does) to print "
              "into PDF files");
    m_out.setPath(out);
    QVERIFY2(m_out.exists(), qPrintable(u"no output folder "_s + out));
    // The window prints on the default printer, so it has to be the queue whose files we read.
    QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), m_queue);
    for (const char *tool : {"pdfinfo", "pdftotext", "lpstat"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 qPrintable(u"%1 is missing (scripts/setup installs it)"_s.arg(tool)));
}

void PrintingTest::init()
{
    m_messages.clear();
    setMessageSink([this](MessageKind, const QString &text) { m_messages << text; });
}

void PrintingTest::cleanup()
{
    setMessageSink({});
}

// cups-pdf labels each file with the job's id.
std::map<int, QString> PrintingTest::printedFiles() const
{
    static const QRegularExpression name(u"job_(\\d+)\\.pdf$"_s);
    std::map<int, QString> files;
    for (const QString &file : m_out.entryList({u"*.pdf"_s}, QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch())
            files[match.captured(1).toInt()] = m_out.filePath(file);
    }
    return files;
}

QSet<int> PrintingTest::jobs(const QString &which) const
{
    const QRegularExpression id(u"^%1-(\\d+)\\s"_s.arg(m_queue),
                                QRegularExpression::MultilineOption);
    QSet<int> ids;
    for (const QRegularExpressionMatch &m :
         id.globalMatch(output(u"lpstat"_s, {u"-W"_s, which, u"-o"_s, m_queue})))
        ids.insert(m.captured(1).toInt());
    return ids;
}

Printout PrintingTest::printWith(QAction *action)
{
    const QSet<int> before = jobs(u"all"_s);
    action->trigger();
    Printout printout;
    if (!m_messages.isEmpty()) {
        qWarning() << "the window said:" << m_messages;
        return printout;
    }

    // cups-pdf has written the whole file before CUPS lists its job as completed.
    QElapsedTimer clock;
    clock.start();
    QSet<int> completed;
    while (completed.isEmpty() && clock.elapsed() < 60000) {
        QTest::qWait(100);
        completed = jobs(u"completed"_s) - before;
    }
    if (completed.isEmpty()) {
        qWarning().noquote() << "no job completed within 60 s:\n"
                             << output(u"lpstat"_s, {u"-l"_s, u"-W"_s, u"all"_s, u"-o"_s, m_queue});
        return printout;
    }
    printout.jobs = int(completed.size());
    const int job = *std::max_element(completed.begin(), completed.end());
    const std::map<int, QString> files = printedFiles();
    if (!files.count(job)) {
        qWarning().noquote() << "job" << job << "completed without a PDF in" << m_out.path()
                             << "(see /var/log/cups/cups-pdf-*_log)";
        return printout;
    }
    printout.file = files.at(job);

    const QString info = output(u"pdfinfo"_s, {printout.file});
    printout.title = QRegularExpression(u"^Title:\\s*(.*)$"_s, QRegularExpression::MultilineOption)
                         .match(info)
                         .captured(1);
    const int pageCount =
        QRegularExpression(u"^Pages:\\s*(\\d+)"_s, QRegularExpression::MultilineOption)
            .match(info)
            .captured(1)
            .toInt();
    static const QRegularExpression lineNumber(u"(\\d{3})\\s*$"_s,
                                               QRegularExpression::MultilineOption);
    for (int page = 1; page <= pageCount; ++page) {
        const QString text =
            output(u"pdftotext"_s, {u"-layout"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                    QString::number(page), printout.file, u"-"_s});
        QList<int> numbers;
        for (const QRegularExpressionMatch &m : lineNumber.globalMatch(text))
            numbers << m.captured(1).toInt();
        printout.pages << numbers;
    }

    static const QRegularExpression word(u"<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" "
                                         u"xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">"_s);
    QList<double> heights;
    const QString boxes = output(
        u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, printout.file, u"-"_s});
    for (const QRegularExpressionMatch &m : word.globalMatch(boxes))
        heights << m.captured(2).toDouble() - m.captured(1).toDouble();
    if (!heights.isEmpty()) {
        std::sort(heights.begin(), heights.end());
        printout.textHeight = heights[heights.size() / 2];
    }
    return printout;
}

void PrintingTest::sheetPrintsAsOneTitledJob_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("maxPages");
    QTest::newRow("short sheet on one page") << 5 << 1 << 1;
    QTest::newRow("long sheet over several pages") << 300 << 3 << 20;
}

void PrintingTest::sheetPrintsAsOneTitledJob()
{
    QFETCH(int, lineCount);
    QFETCH(int, minPages);
    QFETCH(int, maxPages);
    TForm1 form;
    form.RxRichEdit1->setPlainText(numberedSheet(lineCount));

    const Printout printout = printWith(form.Stampa1);
    QVERIFY2(!printout.file.isEmpty(), "the job did not arrive");
    QVERIFY2(titled(printout), qPrintable(printout.file + u" titled "_s + printout.title));
    QCOMPARE(printout.jobs, 1);
    QVERIFY2(printout.pages.size() >= minPages && printout.pages.size() <= maxPages,
             qPrintable(u"%1 pages"_s.arg(printout.pages.size())));
    // Every line once, in order, none cut off at a page break, and no page left empty.
    QCOMPARE(flatten(printout.pages), range(0, lineCount));
    for (const QList<int> &page : printout.pages)
        QVERIFY(!page.isEmpty());
    QCOMPARE(form.RxRichEdit1->lineCount(), lineCount);
}

void PrintingTest::lyricsPrintOnlyTheLyricLines()
{
    TForm1 form;
    form.RxRichEdit1->setPlainText(numberedSheet(301));

    const Printout printout = printWith(form.Stampasoloiltesto1);
    QVERIFY2(!printout.file.isEmpty(), "the job did not arrive");
    QVERIFY2(titled(printout), qPrintable(printout.file + u" titled "_s + printout.title));
    QCOMPARE(flatten(printout.pages), range(1, 301, 2));
    // The window's font is sized in pixels; printed in the printer's dots it would be a speck.
    QVERIFY2(printout.textHeight > 5, qPrintable(u"text %1 pt high"_s.arg(printout.textHeight)));
    QVERIFY(printout.pages.size() >= 2);
}

void PrintingTest::fontPlusEnlargesTheSheetButNotTheLyrics()
{
    TForm1 form;
    form.RxRichEdit1->setPlainText(numberedSheet(400));
    const Printout sheetBefore = printWith(form.Stampa1);
    const Printout lyricsBefore = printWith(form.Stampasoloiltesto1);
    QVERIFY(!sheetBefore.file.isEmpty() && !lyricsBefore.file.isEmpty());

    for (int i = 0; i < 6; ++i)
        form.Font2->trigger();
    const Printout sheetAfter = printWith(form.Stampa1);
    const Printout lyricsAfter = printWith(form.Stampasoloiltesto1);
    QVERIFY(!sheetAfter.file.isEmpty() && !lyricsAfter.file.isEmpty());

    // Larger text: fewer lines on a page, so more pages for the same sheet.
    QVERIFY2(sheetAfter.pages.size() > sheetBefore.pages.size(),
             qPrintable(u"%1 pages before, %2 after"_s.arg(sheetBefore.pages.size())
                            .arg(sheetAfter.pages.size())));
    QVERIFY(sheetAfter.pages.first().size() < sheetBefore.pages.first().size());
    QVERIFY(sheetAfter.textHeight > sheetBefore.textHeight * 1.3);
    QCOMPARE(flatten(sheetAfter.pages), range(0, 400));
    // The lyrics keep the window's font: the same lines fall on the same pages, as large as before.
    QVERIFY(lyricsBefore.pages.size() >= 2);
    QCOMPARE(lyricsAfter.pages, lyricsBefore.pages);
    QCOMPARE(lyricsAfter.textHeight, lyricsBefore.textHeight);
}

void PrintingTest::longLinesPrintLineForLine_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("sheet");
    QTest::addColumn<QStringList>("printed");
    const QStringList song{u"       Rem    Lam           Rem    Lam"_s,
                           u"Quando la notte scende sulla citt\u00e0"_s, u"Fa\tDo/Mi\tSol4   Sol"_s,
                           u"e il vento\tporta via"_s};
    QTest::newRow("sheet at a maximised window's font size") << u"Stampa1"_s << song << song;
    const QString verse = u"una strofa lunga che va oltre la met\u00e0 della pagina\tcon"_s;
    QTest::newRow("lyrics only") << u"Stampasoloiltesto1"_s
                                 << QStringList{u"Do"_s,
                                                verse + u" una tabulazione e altre parole ancora"_s,
                                                u"Re"_s, u"fine"_s}
                                 << QStringList{verse + u" una tabulazione e altre parole ancora"_s,
                                                u"fine"_s};
}

// Wrapped lines would part chords from their syllables: each line prints as one, at its columns.
void PrintingTest::longLinesPrintLineForLine()
{
    QFETCH(QString, action);
    QFETCH(QStringList, sheet);
    QFETCH(QStringList, printed);
    TForm1 form;
    form.RxRichEdit1->assignLines(sheet);
    // The sheet's font grows with a maximised window, to 24 points at 1366x768.
    while (form.RxRichEdit1->pointSize() < 24)
        form.Font2->trigger();
    const Printout printout = printWith(form.findChild<QAction *>(action));
    QVERIFY2(!printout.file.isEmpty(), "the job did not arrive");
    QList<ColumnLine> expected;
    for (const QString &line : printed)
        expected.append(columnWords(line));
    const QList<ColumnLine> columns = printedColumns(readPrintedWords(printout.file));
    QVERIFY2(columns == expected, qPrintable(describe(columns)));
}

QTEST_MAIN(PrintingTest)
#include "printing_test.moc"
