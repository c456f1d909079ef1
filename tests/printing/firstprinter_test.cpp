// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form1.h"
#include "widgets/messages.h"
#include "tests/printing/printedtext.h"
#include "widgets/sheeteditor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPrinterInfo>
#include <QTest>

using namespace melvora;

using namespace Qt::StringLiterals;

// F7 with printers installed but none chosen as the default: the first one prints.
class FirstPrinterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printsOnTheFirstPrinter();
};

void FirstPrinterTest::initTestCase()
{
    const QString queue = qEnvironmentVariable("MELVORA_PRINT_QUEUE");
    if (queue.isEmpty() || qEnvironmentVariableIsEmpty("MELVORA_PRINT_OUT"))
        QSKIP("no test print queue: run under scripts/print-server (scripts/test does)");
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this system has a default printer");
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    // Other runs' queues may sort first; their files are not ours to read.
    if (printers.isEmpty() || printers.first().printerName() != queue)
        QSKIP("the test queue is not the first printer");
}

void FirstPrinterTest::printsOnTheFirstPrinter()
{
    const QDir out(qEnvironmentVariable("MELVORA_PRINT_OUT"));
    const QStringList before = out.entryList({u"*.pdf"_s}, QDir::Files);
    TForm1 form;
    form.RxRichEdit1->setPlainText(u"Do   Sol\nprima riga\n"_s);
    QStringList messages;
    setMessageSink([&](MessageKind, const QString &text) { messages << text; });
    form.Stampa1->trigger();
    setMessageSink({});
    QCOMPARE(messages, QStringList());

    QStringList added;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        added = out.entryList({u"*.pdf"_s}, QDir::Files);
        for (const QString &file : before)
            added.removeAll(file);
        // cups-pdf writes the file under its final name once it is whole.
        if (!added.isEmpty() && !readPrintedWords(out.filePath(added.first())).isEmpty())
            break;
        QTest::qWait(200);
    }
    QCOMPARE(added.size(), 1);
    const QList<ColumnLine> printed = printedColumns(readPrintedWords(out.filePath(added.first())));
    QCOMPARE(printed,
             (QList<ColumnLine>{columnWords(u"Do   Sol"_s), columnWords(u"prima riga"_s)}));
}

int main(int argc, char **argv)
{
    // CUPS reads these once per process: without them the queue is installed but not the default.
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    QApplication app(argc, argv);
    FirstPrinterTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "firstprinter_test.moc"
