// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form1.h"
#include "widgets/messages.h"
#include "widgets/sheeteditor.h"

#include <QAction>
#include <QApplication>
#include <QPrinterInfo>
#include <QTest>

using namespace melvora;

using namespace Qt::StringLiterals;

class NoPrinterTest : public QObject {
    Q_OBJECT
private slots:
    void printingShowsAMessage_data();
    void printingShowsAMessage();
};

void NoPrinterTest::printingShowsAMessage_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Stampa") << u"Stampa1"_s;
    QTest::newRow("Stampa solo il testo") << u"Stampasoloiltesto1"_s;
}

void NoPrinterTest::printingShowsAMessage()
{
    QFETCH(QString, action);
    // Guards a developer's real printer from the trigger below as much as it checks the setting.
    QVERIFY2(QPrinterInfo::defaultPrinter().isNull(), "CUPS still offers a default printer");
    TForm1 form;
    form.RxRichEdit1->setPlainText(u"Do Re\nuna riga\nMi\nun'altra"_s);
    QList<std::pair<MessageKind, QString>> messages;
    setMessageSink([&](MessageKind kind, const QString &text) { messages.append({kind, text}); });
    form.findChild<QAction *>(action)->trigger();
    setMessageSink({});
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].first, MessageKind::Plain);
    QCOMPARE(messages[0].second, u"Nessuna stampante disponibile: impossibile stampare."_s);
    QCOMPARE(form.RxRichEdit1->lineCount(), 4);
}

int main(int argc, char **argv)
{
    // CUPS reads these once per process, so they are set before anything asks for a printer:
    // a server that cannot exist, and no destination named by the environment.
    qputenv("CUPS_SERVER", "/nonexistent/melvora/cups.sock");
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    QApplication app(argc, argv);
    NoPrinterTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "noprinter_test.moc"
