// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/ui/form4.h"
#include "tests/catalogue_ui/catalogueui_fixture.h"
#include "tests/support/contrast.h"
#include "widgets/colours.h"
#include "widgets/messages.h"
#include "widgets/resizerpanel.h"
#include "widgets/sheeteditor.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace melvora;
using namespace melvora::testsupport;

using namespace Qt::StringLiterals;

namespace {

const Record Sera{
    "Canto della sera",
    "Coro Esempio",
    "A017",
    2,
    3,
    0,
    1,
    "Testo e musica: esempio.\nTonalita': Re maggiore.\n",
    "002 011",
    "Re          La\nScende la sera sul mare\nSol         Re\ne il cielo si fa blu\n"};
// The same author in other capitals; its code is the start of Sera's.
const Record Alleluia{"Alleluia dei poveri", "coro esempio", "A01", 1, 2, 3, 0, "", "038",
                      "Do  Sol\nAlleluia\n"};
const Record Benedici{"benedici il Signore", "Gen Rosso", "B2", 0, 1, 1, 1, "Nota.\n", "011",
                      "La\nBenedici\n"};
// Written by an older editor: cp1252 bytes.
const Record Perche{"Perch\xe9 tu sei con me", "Gen Rosso", "C3", 0, 0, 0, 0, "", "012",
                    "Mi-\nPerch\xe9\n"};

constexpr int DesignWidth = 549;
constexpr int DesignHeight = 475;

const QString SeraEntry = u"Canto della sera [Coro Esempio]"_s;
const QString PercheEntry = u"Perché tu sei con me [Gen Rosso]"_s;
const QString Summary = u"4 canti - 6 midi - 4 karaoke - 3 spartiti - 2 mp3"_s;

QByteArray catalogue()
{
    return "Catalogo di prova\n\n" + recordBytes(Sera) + "\n" + recordBytes(Alleluia) +
           recordBytes(Benedici) + recordBytes(Perche);
}

QStringList items(const QComboBox *field)
{
    QStringList out;
    for (int i = 0; i < field->count(); ++i)
        out.append(field->itemText(i));
    return out;
}

// Picks an entry the way the user does: from the dropped-down list, confirmed with Enter.
void pick(QComboBox *field, const QString &text)
{
    const int index = field->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    field->showPopup();
    field->view()->setCurrentIndex(field->model()->index(index, 0));
    QTest::keyClick(field->view(), Qt::Key_Return);
}

void clickRow(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

} // namespace

class Form4Test : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showFillsSortedListsAndSummary();
    void showErrorsStillOpen_data();
    void showErrorsStillOpen();
    void titlePickShowsSong_data();
    void titlePickShowsSong();
    void codePickShowsTitleEntry();
    void deletingFromCodeLooksUpShortenedCode();
    void keyFilterDiscardsTyping_data();
    void keyFilterDiscardsTyping();
    void authorPickFiltersAndDropsDown_data();
    void authorPickFiltersAndDropsDown();
    void resetEmptiesFieldsAndReloads();
    void typingNoAuthorRunsNothing();
    void copyWritesHeadingAndSong_data();
    void copyWritesHeadingAndSong();
    void modalOpeningEndsWithCopy();
    void reopeningAfterEsciKeepsTheSong();
    void codesListShowsAndHides();
    void mediaListOpensThroughTheWindow();
    void resizeKeepsDesignProportions_data();
    void resizeKeepsDesignProportions();
    void controlsWaitForTheFirstOpening_data();
    void controlsWaitForTheFirstOpening();
    void songsOfOneTitleStayApart();
    void panesPassTheFocusOn();
    void fixedBackgroundsReadableInADarkTheme();
    void fieldsNamedByLabelsNotByValues();
    void arrowsAndFocusMarksStandOut_data();
    void arrowsAndFocusMarksStandOut();
    void copyWithNoSongDoesNothing();
    void browsingTitlesWithArrowsOpensNoFile();
    void listRowsFollowTheFont();
    void openerWithoutAProgramForTheTypeIsReported();

private:
    void open();
    QString folder() const { return m_dir->path() + u"/"_s; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SheetEditor> m_sheet;
    std::unique_ptr<TForm4> m_form;
    QList<QPair<MessageKind, QString>> m_messages;
    QStringList m_opened;
};

void Form4Test::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeFile(m_dir->path(), u"crd.txt"_s, catalogue()));
    QVERIFY(writeFile(m_dir->path(), u"mid/A017kk.mid"_s, "MThd"));
    m_sheet = std::make_unique<SheetEditor>();
    m_sheet->assignText(u"Re\nfoglio di prima\n"_s);
    m_form = std::make_unique<TForm4>(m_sheet.get());
    m_form->setProgramFolder(m_dir->path());
    m_form->setMediaOpener([this](const QString &path) {
        m_opened.append(path);
        return true;
    });
    m_messages.clear();
    m_opened.clear();
    setMessageSink([this](MessageKind kind, const QString &text) {
        m_messages.append({kind, text});
    });
}

void Form4Test::cleanup()
{
    setMessageSink({});
    m_form.reset();
    m_sheet.reset();
    m_dir.reset();
}

void Form4Test::open()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void Form4Test::showFillsSortedListsAndSummary()
{
    QCOMPARE(m_form->windowTitle(), CatalogueWindowCaption);
    open();
    QCOMPARE(m_form->windowTitle(), Summary);
    QCOMPARE(m_form->programFolder(), folder());
    // Sorted ignoring case, whatever the file order.
    QCOMPARE(items(m_form->Titolo),
             QStringList({u"Alleluia dei poveri [coro esempio]"_s,
                          u"benedici il Signore [Gen Rosso]"_s, SeraEntry, PercheEntry}));
    QCOMPARE(items(m_form->Autore), QStringList({u"Coro Esempio"_s, u"Gen Rosso"_s}));
    QCOMPARE(items(m_form->Codice_Canto), QStringList({u"A01"_s, u"A017"_s, u"B2"_s, u"C3"_s}));
    // Filling a list writes nothing into its field.
    QCOMPARE(m_form->Titolo->currentText(), QString());
    QCOMPARE(m_form->Codice_Canto->currentText(), QString());
    QVERIFY(m_messages.isEmpty());
}

void Form4Test::showErrorsStillOpen_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("titles");

    // The message as it was, then the file, and for a count the song and its line.
    QTest::newRow("missing catalogue leaves the lists empty")
        << QByteArray() << false << u"File not found.\nFile: \"%1crd.txt\"."_s << 0;
    Record bad = Sera;
    QTest::newRow("invalid count keeps the lists filled")
        << "\n\n" + recordBytes(bad).replace("Midi: 3.", "Midi: x.") << true
        << u"'x' is not a valid integer value.\nFile: \"%1crd.txt\".\n"
           u"Canto \"Canto della sera\", riga 13."_s
        << 1;
    QTest::newRow("empty count") << recordBytes(Sera) + recordBytes(bad).replace("Mp3: 1.", "Mp3: ")
                                 << true
                                 << u"'' is not a valid integer value.\nFile: \"%1crd.txt\".\n"
                                    u"Canto \"Canto della sera\", riga 37."_s
                                 << 2;
}

void Form4Test::showErrorsStillOpen()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, present);
    QFETCH(QString, message);
    QFETCH(int, titles);

    QFile::remove(folder() + u"crd.txt"_s);
    if (present)
        QVERIFY(writeFile(m_dir->path(), u"crd.txt"_s, file));
    open();
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.front().first, MessageKind::Error);
    QCOMPARE(m_messages.front().second, message.arg(folder()));
    QCOMPARE(m_form->Titolo->count(), titles);
    QCOMPARE(m_form->windowTitle(), CatalogueWindowCaption);
}

void Form4Test::titlePickShowsSong_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<QString>("use");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("text");

    QTest::newRow("song with notes")
        << SeraEntry << u"Canto della sera"_s << u"Coro Esempio"_s << u"A017"_s
        << QStringList{u"Spartiti: 2."_s, u"Midi: 3."_s, u"Karaoke: 0."_s, u"Mp3: 1."_s}
        << u"Uso: 002 011"_s
        << QStringList{u"Testo e musica: esempio."_s, u"Tonalita': Re maggiore."_s}
        << QStringList{u"Re          La"_s, u"Scende la sera sul mare"_s, u"Sol         Re"_s,
                       u"e il cielo si fa blu"_s};
    QTest::newRow("cp1252 title found and shown")
        << PercheEntry << u"Perché tu sei con me"_s << u"Gen Rosso"_s << u"C3"_s
        << QStringList{u"Spartiti: 0."_s, u"Midi: 0."_s, u"Karaoke: 0."_s, u"Mp3: 0."_s}
        << u"Uso: 012"_s << QStringList() << QStringList{u"Mi-"_s, u"Perché"_s};
}

void Form4Test::titlePickShowsSong()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, code);
    QFETCH(QStringList, counts);
    QFETCH(QString, use);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, text);

    open();
    pick(m_form->Titolo, entry);
    QCOMPARE(m_form->Titolo->currentText(), title);
    QCOMPARE(m_form->Autore->currentText(), author);
    QCOMPARE(m_form->Codice_Canto->currentText(), code);
    const QList<QLabel *> panels{m_form->Spartiti, m_form->Midi, m_form->Karaoke, m_form->Mp3};
    for (int i = 0; i < panels.size(); ++i) {
        QCOMPARE(panels[i]->text(), counts[i]);
        QCOMPARE(panels[i]->accessibleName(), counts[i]);
    }
    QCOMPARE(m_form->Uso->text(), use);
    QCOMPARE(m_form->Notizie->lines(), notes);
    QCOMPARE(m_form->Testo->lines(), text);
    QCOMPARE(m_form->focusWidget(), m_form->Copia);
    QCOMPARE(m_form->Notizie->scrollBars(), SheetEditor::ScrollBars::Vertical);
    QCOMPARE(m_form->Testo->scrollBars(), SheetEditor::ScrollBars::Vertical);
    // The window's own writes ran no handler: the code lookup would have emptied the title.
    QVERIFY(!m_form->Titolo->currentText().isEmpty());
    QVERIFY(m_messages.isEmpty());
}

void Form4Test::codePickShowsTitleEntry()
{
    open();
    pick(m_form->Codice_Canto, u"A017"_s);
    QCOMPARE(m_form->Titolo->currentText(), SeraEntry);
    QCOMPARE(m_form->Autore->currentText(), u"Coro Esempio"_s);
    QCOMPARE(m_form->Codice_Canto->currentText(), u"A017"_s);
    QCOMPARE(m_form->Spartiti->text(), u"Spartiti: 2."_s);
    QCOMPARE(m_form->Uso->text(), u"Uso: 002 011"_s);
    QCOMPARE(m_form->Testo->lineCount(), 4);
    QCOMPARE(m_form->focusWidget(), m_form->Copia);
}

void Form4Test::deletingFromCodeLooksUpShortenedCode()
{
    open();
    pick(m_form->Codice_Canto, u"A017"_s);
    m_form->Codice_Canto->lineEdit()->setCursorPosition(3);
    QTest::keyClick(m_form->Codice_Canto, Qt::Key_Delete);
    QCOMPARE(m_form->Codice_Canto->currentText(), u"A01"_s);
    QCOMPARE(m_form->Titolo->currentText(), u"Alleluia dei poveri [coro esempio]"_s);
    QCOMPARE(m_form->Notizie->lineCount(), 0);
    QCOMPARE(m_form->Testo->lines(), QStringList({u"Do  Sol"_s, u"Alleluia"_s}));

    // A code no line equals shows nothing and keeps the generic captions.
    m_form->Codice_Canto->lineEdit()->setCursorPosition(0);
    QTest::keyClick(m_form->Codice_Canto, Qt::Key_Delete);
    QCOMPARE(m_form->Codice_Canto->currentText(), u"01"_s);
    QCOMPARE(m_form->Titolo->currentText(), QString());
    QCOMPARE(m_form->Midi->text(), u"Midi"_s);
    QCOMPARE(m_form->Uso->text(), u"Uso"_s);
    QCOMPARE(m_form->Testo->lineCount(), 0);
}

void Form4Test::keyFilterDiscardsTyping_data()
{
    QTest::addColumn<bool>("codeField");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("letter into the title") << false << int(Qt::Key_A) << int(Qt::NoModifier);
    QTest::newRow("blank into the title") << false << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Enter in the title") << false << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("digit into the code") << true << int(Qt::Key_7) << int(Qt::NoModifier);
    QTest::newRow("Backspace in the code") << true << int(Qt::Key_Backspace) << int(Qt::NoModifier);
    QTest::newRow("paste into the code") << true << int(Qt::Key_V) << int(Qt::ControlModifier);
    QTest::newRow("paste into the title") << false << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
}

void Form4Test::keyFilterDiscardsTyping()
{
    QFETCH(bool, codeField);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    open();
    pick(m_form->Codice_Canto, u"A017"_s);
    QApplication::clipboard()->setText(u"B2"_s);
    QComboBox *field = codeField ? m_form->Codice_Canto : m_form->Titolo;
    QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_form->Titolo->currentText(), SeraEntry);
    QCOMPARE(m_form->Codice_Canto->currentText(), u"A017"_s);
    QCOMPARE(m_form->Autore->currentText(), u"Coro Esempio"_s);
}

void Form4Test::authorPickFiltersAndDropsDown_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("codes");

    // The record spelt "coro esempio" is not this author's.
    QTest::newRow("one song, exact spelling only")
        << QString() << u"Coro Esempio"_s << u"1 canto"_s << QStringList{SeraEntry}
        << QStringList{u"A017"_s};
    QTest::newRow("two songs, one in cp1252")
        << QString() << u"Gen Rosso"_s << u"2 canti"_s
        << QStringList{u"benedici il Signore [Gen Rosso]"_s, PercheEntry}
        << QStringList{u"B2"_s, u"C3"_s};
    QTest::newRow("typed letters completed by the list")
        << u"Gen"_s << u"Gen Rosso"_s << u"2 canti"_s
        << QStringList{u"benedici il Signore [Gen Rosso]"_s, PercheEntry}
        << QStringList{u"B2"_s, u"C3"_s};
}

void Form4Test::authorPickFiltersAndDropsDown()
{
    QFETCH(QString, typed);
    QFETCH(QString, author);
    QFETCH(QString, caption);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, codes);

    open();
    pick(m_form->Codice_Canto, u"A01"_s);
    if (typed.isEmpty()) {
        pick(m_form->Autore, author);
    } else {
        m_form->Autore->setFocus();
        m_form->Autore->clearEditText();
        QTest::keyClicks(m_form->Autore, typed);
        QTest::keyClick(m_form->Autore, Qt::Key_Return);
    }
    QCOMPARE(m_form->Autore->currentText(), author);
    QCOMPARE(m_form->windowTitle(), caption);
    QCOMPARE(items(m_form->Titolo), titles);
    QCOMPARE(items(m_form->Codice_Canto), codes);
    QCOMPARE(items(m_form->Autore), QStringList({u"Coro Esempio"_s, u"Gen Rosso"_s}));
    QCOMPARE(m_form->Titolo->currentText(), QString());
    QCOMPARE(m_form->Codice_Canto->currentText(), QString());
    // The song shown before goes with the fields that named it.
    QCOMPARE(m_form->Testo->lineCount(), 0);
    QCOMPARE(m_form->Notizie->lineCount(), 0);
    QCOMPARE(m_form->Uso->text(), u"Uso"_s);
    QVERIFY(m_form->Titolo->view()->isVisible());
    m_form->Titolo->hidePopup();
}

void Form4Test::typingNoAuthorRunsNothing()
{
    open();
    pick(m_form->Codice_Canto, u"A017"_s);
    m_form->Autore->setFocus();
    m_form->Autore->clearEditText();
    QTest::keyClicks(m_form->Autore, u"Nessuno"_s);
    QTest::keyClick(m_form->Autore, Qt::Key_Return);
    QCOMPARE(m_form->windowTitle(), Summary);
    QCOMPARE(m_form->Titolo->count(), 4);
    QCOMPARE(m_form->Titolo->currentText(), SeraEntry);
    QCOMPARE(m_form->Codice_Canto->currentText(), u"A017"_s);
    QVERIFY(m_form->isVisible());
}

void Form4Test::resetEmptiesFieldsAndReloads()
{
    open();
    pick(m_form->Autore, u"Gen Rosso"_s);
    m_form->Titolo->hidePopup();
    pick(m_form->Titolo, u"benedici il Signore [Gen Rosso]"_s);
    QCOMPARE(m_form->Codice_Canto->currentText(), u"B2"_s);

    QTest::mouseClick(m_form->Button3, Qt::LeftButton);
    QCOMPARE(m_form->windowTitle(), Summary);
    QCOMPARE(m_form->Titolo->count(), 4);
    QCOMPARE(m_form->Codice_Canto->count(), 4);
    QCOMPARE(m_form->Autore->count(), 2);
    QCOMPARE(m_form->Titolo->currentText(), QString());
    QCOMPARE(m_form->Codice_Canto->currentText(), QString());
    QCOMPARE(m_form->Autore->currentText(), QString());
    QCOMPARE(m_form->Testo->lines(), QStringList({u"La"_s, u"Benedici"_s}));
    QCOMPARE(m_form->Midi->text(), u"Midi: 1."_s);
}

void Form4Test::copyWritesHeadingAndSong_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("sheet");

    const QStringList sera{QString(),           SeraEntry,
                           QString(),           QString(),
                           u"Re          La"_s, u"Scende la sera sul mare"_s,
                           u"Sol         Re"_s, u"e il cielo si fa blu"_s};
    QTest::newRow("after a title pick") << u"title"_s << SeraEntry << sera;
    QTest::newRow("after a code pick, title and author once") << u"code"_s << u"A017"_s << sera;
    QTest::newRow("cp1252 title") << u"title"_s << PercheEntry
                                  << QStringList{QString(), PercheEntry, QString(),
                                                 QString(), u"Mi-"_s,    u"Perché"_s};
}

void Form4Test::copyWritesHeadingAndSong()
{
    QFETCH(QString, how);
    QFETCH(QString, what);
    QFETCH(QStringList, sheet);

    const QString before = m_sheet->toPlainText();
    open();
    if (how == u"title"_s)
        pick(m_form->Titolo, what);
    else if (how == u"code"_s)
        pick(m_form->Codice_Canto, what);

    QTest::mouseClick(m_form->Copia, Qt::LeftButton);
    QCOMPARE(m_sheet->lines(), sheet);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_form->Titolo->currentText(), QString());
    QCOMPARE(m_form->Autore->currentText(), QString());
    QCOMPARE(m_form->Codice_Canto->currentText(), QString());
    QCOMPARE(m_form->Spartiti->text(), u"Spartiti"_s);
    QCOMPARE(m_form->Testo->lineCount(), 0);
    QCOMPARE(m_form->Notizie->lineCount(), 0);
    // One step of the sheet's history.
    m_sheet->undo();
    QCOMPARE(m_sheet->toPlainText(), before);
}

void Form4Test::modalOpeningEndsWithCopy()
{
    bool filledOnShowing = false;
    QTimer::singleShot(0, m_form.get(), [this, &filledOnShowing] {
        filledOnShowing = m_form->windowTitle() == Summary && m_form->isModal();
        pick(m_form->Codice_Canto, u"A017"_s);
        QTest::mouseClick(m_form->Copia, Qt::LeftButton);
    });
    // Should the window stay open, the test ends instead of hanging.
    QTimer::singleShot(5000, m_form.get(), &QDialog::reject);
    m_form->setWindowState(m_form->windowState() | Qt::WindowMaximized);
    m_form->exec();
    QVERIFY(filledOnShowing);
    QCOMPARE(m_sheet->line(1), SeraEntry);
    QCOMPARE(m_sheet->line(4), u"Re          La"_s);
}

void Form4Test::reopeningAfterEsciKeepsTheSong()
{
    open();
    pick(m_form->Codice_Canto, u"A017"_s);
    QTest::mouseClick(m_form->Esci, Qt::LeftButton);
    QVERIFY(!m_form->isVisible());

    const Record added{"Dio ti salve", "Anonimo", "D4", 1, 1, 1, 1, "", "023", "Sol\nAve\n"};
    QVERIFY(writeFile(m_dir->path(), u"crd.txt"_s, catalogue() + recordBytes(added)));
    open();
    QCOMPARE(m_form->windowTitle(), u"5 canti - 7 midi - 5 karaoke - 4 spartiti - 3 mp3"_s);
    QCOMPARE(m_form->Titolo->count(), 5);
    QCOMPARE(m_form->Autore->count(), 3);
    QCOMPARE(m_form->Titolo->currentText(), SeraEntry);
    QCOMPARE(m_form->Codice_Canto->currentText(), u"A017"_s);
    QCOMPARE(m_form->Testo->lineCount(), 4);
    QCOMPARE(m_form->Karaoke->text(), u"Karaoke: 0."_s);
}

void Form4Test::codesListShowsAndHides()
{
    open();
    QVERIFY(!m_form->ListaCodiciContenitore->isVisible());
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);
    QVERIFY(m_form->ListaCodiciContenitore->isVisible());
    const QStringList codes = m_form->ListaCodici->toPlainText().split(u'\n');
    QCOMPARE(codes.size(), 51);
    QCOMPARE(codes.front(), u"001  PREGHIERA: PREGHIERA DEL MATTINO"_s);
    QCOMPARE(codes.back(), u"051  CANONE"_s);
    // The buttons below stay reachable.
    QVERIFY(m_form->ListaCodiciContenitore->geometry().bottom() < m_form->Esci->geometry().top());

    m_form->close();
    open();
    QVERIFY(m_form->ListaCodiciContenitore->isVisible());
    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QVERIFY(!m_form->ListaCodiciContenitore->isVisible());
}

void Form4Test::mediaListOpensThroughTheWindow()
{
    open();
    QCOMPARE(m_form->CaricaMidi->count(), 29);
    pick(m_form->Codice_Canto, u"A017"_s);
    const QString karaoke = folder() + u"mid/A017kk.mid"_s;
    QCOMPARE(m_form->CaricaMidi->item(16)->text(), u"Karaoke_5 [kk]"_s);

    clickRow(m_form->CaricaMidi, 16);
    clickRow(m_form->CaricaMidi, 16);
    QCOMPARE(m_opened, QStringList({karaoke, karaoke}));
    QVERIFY(m_form->CaricaMidi->selectedItems().isEmpty());
    QVERIFY(m_messages.isEmpty());

    // The arrow keys only move through the rows, opening nothing; Enter or Space opens.
    QTest::keyClick(m_form->CaricaMidi, Qt::Key_Down);
    QCOMPARE(m_opened.size(), 2);
    QVERIFY(m_messages.isEmpty());
    QTest::keyClick(m_form->CaricaMidi, Qt::Key_Return);
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.back().first, MessageKind::Plain);
    QCOMPARE(m_messages.back().second, u"File non trovato."_s);
    QTest::keyClick(m_form->CaricaMidi, Qt::Key_Up);
    QCOMPARE(m_opened.size(), 2);
    QTest::keyClick(m_form->CaricaMidi, Qt::Key_Space);
    QCOMPARE(m_opened.size(), 3);

    // After RESET the code field is empty: nothing to name a file by.
    QTest::mouseClick(m_form->Button3, Qt::LeftButton);
    QVERIFY(writeFile(m_dir->path(), u"mid/kk.mid"_s, "MThd"));
    clickRow(m_form->CaricaMidi, 16);
    QCOMPARE(m_opened.size(), 3);
    QCOMPARE(m_messages.back().second, u"Percorso non corretto."_s);
}

void Form4Test::resizeKeepsDesignProportions_data()
{
    QTest::addColumn<bool>("beforeOpening");
    QTest::newRow("resized while open") << false;
    // The controls are built at the opening and laid out for the size the window has by then.
    QTest::newRow("resized before the first opening") << true;
}

void Form4Test::resizeKeepsDesignProportions()
{
    QFETCH(bool, beforeOpening);
    if (beforeOpening)
        m_form->resize(1078, 882);
    open();
    m_form->resize(1078, 882);
    QTRY_COMPARE(m_form->NoBDEResizerPanel1->size(), QSize(1078, 882));
    QCOMPARE(m_form->Titolo->geometry(), QRect(16, 6, 1042, 48));
    QCOMPARE(m_form->CaricaMidi->geometry(), QRect(800, 54, 258, 824));
    QCOMPARE(m_form->ListaCodici->geometry(), QRect(16, 80, 1042, 642));
}

void Form4Test::controlsWaitForTheFirstOpening_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("opened") << true;
    QTest::newRow("lists filled without showing") << false;
}

void Form4Test::controlsWaitForTheFirstOpening()
{
    QFETCH(bool, shown);
    // A window the user never opens costs the program's start nothing.
    QVERIFY(m_form->findChildren<QWidget *>().isEmpty());
    QCOMPARE(m_form->windowTitle(), CatalogueWindowCaption);

    if (shown)
        open();
    else
        m_form->FormShow();
    QCOMPARE(m_form->windowTitle(), Summary);
    QCOMPARE(items(m_form->Codice_Canto), QStringList({u"A01"_s, u"A017"_s, u"B2"_s, u"C3"_s}));
    QCOMPARE(m_form->Titolo->isVisible(), shown);

    // Once built, asking again and opening build nothing more.
    QComboBox *const titles = m_form->Titolo;
    m_form->ensureBuilt();
    open();
    QCOMPARE(m_form->Titolo, titles);
    QCOMPARE(m_form->findChildren<ResizerPanel *>().size(), 1);
    QVERIFY(m_form->Titolo->isVisible());
    QVERIFY(!m_form->ListaCodiciContenitore->isVisible());
}

void Form4Test::songsOfOneTitleStayApart()
{
    const Record a{"Alleluia", "Coro A", "A1", 1, 1, 0, 0, "Nota A.\n", "038", "Do\nAlleluia A\n"};
    const Record b{"Alleluia", "Coro B", "B1", 2, 2, 0, 0, "Nota B.\n", "046", "Re\nAlleluia B\n"};
    const Record again{"Alleluia", "Coro A", "A2", 0, 0, 0, 0, "", "001", "Mi\nAncora\n"};
    QVERIFY(writeFile(m_dir->path(), u"crd.txt"_s,
                      recordBytes(a) + recordBytes(b) + recordBytes(again)));
    open();
    pick(m_form->Titolo, u"Alleluia [Coro B]"_s);
    QCOMPARE(m_form->Autore->currentText(), u"Coro B"_s);
    QCOMPARE(m_form->Codice_Canto->currentText(), u"B1"_s);
    QCOMPARE(m_form->Uso->text(), u"Uso: 046"_s);
    QCOMPARE(m_form->Notizie->lines(), QStringList{u"Nota B."_s});
    QCOMPARE(m_form->Testo->lines(), QStringList({u"Re"_s, u"Alleluia B"_s}));
    // Title and author both the same: each entry says which record by its code, and opens it.
    QCOMPARE(items(m_form->Titolo),
             QStringList({u"Alleluia [Coro A] (A1)"_s, u"Alleluia [Coro A] (A2)"_s,
                          u"Alleluia [Coro B]"_s}));
    pick(m_form->Titolo, u"Alleluia [Coro A] (A2)"_s);
    QCOMPARE(m_form->Codice_Canto->currentText(), u"A2"_s);
    QCOMPARE(m_form->Testo->lines(), QStringList({u"Mi"_s, u"Ancora"_s}));
    pick(m_form->Titolo, u"Alleluia [Coro A] (A1)"_s);
    QCOMPARE(m_form->Codice_Canto->currentText(), u"A1"_s);
    QCOMPARE(m_form->Testo->lines(), QStringList({u"Do"_s, u"Alleluia A"_s}));
    // A code names its own entry; the sheet's heading keeps title and author only.
    pick(m_form->Codice_Canto, u"A2"_s);
    QCOMPARE(m_form->Titolo->currentText(), u"Alleluia [Coro A] (A2)"_s);
    QTest::mouseClick(m_form->Copia, Qt::LeftButton);
    QCOMPARE(m_sheet->lines().value(1), u"Alleluia [Coro A]"_s);
    QCOMPARE(m_sheet->lines().value(4), u"Mi"_s);

    // The author's list tells them apart the same way.
    open();
    pick(m_form->Autore, u"Coro A"_s);
    QCOMPARE(items(m_form->Titolo),
             QStringList({u"Alleluia [Coro A] (A1)"_s, u"Alleluia [Coro A] (A2)"_s}));
    m_form->Titolo->hidePopup();
    pick(m_form->Titolo, u"Alleluia [Coro A] (A2)"_s);
    QCOMPARE(m_form->Testo->lines(), QStringList({u"Mi"_s, u"Ancora"_s}));
}

void Form4Test::panesPassTheFocusOn()
{
    open();
    pick(m_form->Codice_Canto, u"A017"_s);
    const QStringList notes = m_form->Notizie->lines();
    const QStringList text = m_form->Testo->lines();
    m_form->Notizie->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), m_form->Notizie);
    const QList<std::pair<Qt::KeyboardModifiers, QWidget *>> steps{
        {Qt::NoModifier, m_form->Testo},      {Qt::NoModifier, m_form->Esci},
        {Qt::ShiftModifier, m_form->Testo},   {Qt::ShiftModifier, m_form->Notizie},
        {Qt::ControlModifier, m_form->Testo},
    };
    for (const auto &[modifiers, next] : steps) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QCOMPARE(m_form->Notizie->lines(), notes);
    QCOMPARE(m_form->Testo->lines(), text);
    // A tab composed by an input method is not taken either; the rest of the text is.
    QInputMethodEvent commit;
    commit.setCommitString(u"\tx"_s);
    QApplication::sendEvent(m_form->Testo, &commit);
    QVERIFY(!m_form->Testo->toPlainText().contains(u'\t'));
    QVERIFY(m_form->Testo->toPlainText().contains(u'x'));
}

void Form4Test::fixedBackgroundsReadableInADarkTheme()
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(darkPalette());
    auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    open();
    pick(m_form->Codice_Canto, u"A017"_s);
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);
    const QStringList faults = unreadableFixedBackgrounds(m_form.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u", "_s)));
    // The measure sees the panes and fields at all: they do keep their pastels.
    QCOMPARE(m_form->Testo->palette().color(QPalette::Base), MoneyGreen);
    QCOMPARE(m_form->Titolo->palette().color(QPalette::Base), Peach);
}

void Form4Test::fieldsNamedByLabelsNotByValues()
{
    open();
    const QList<std::pair<QComboBox *, QString>> fields{{m_form->Titolo, u"Titolo"_s},
                                                        {m_form->Codice_Canto, u"Codice canto"_s},
                                                        {m_form->Autore, u"Autore"_s}};
    auto labelOf = [](QComboBox *field) {
        const auto relations =
            QAccessible::queryAccessibleInterface(field)->relations(QAccessible::Label);
        return relations.size() == 1 ? relations.front().first : nullptr;
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto &[field, name] : fields) {
            QAccessibleInterface *label = labelOf(field);
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(label->text(QAccessible::Name), name);
            QCOMPARE(label->relations(QAccessible::Labelled).value(0).first->object(), field);
            QCOMPARE(
                QAccessible::queryAccessibleInterface(field->lineEdit())->text(QAccessible::Name),
                name);
            // Shown to screen readers, hidden from the eye by its field.
            auto *widget = qobject_cast<QWidget *>(label->object());
            QVERIFY(widget->isVisible());
            QVERIFY(m_form->NoBDEResizerPanel1->childAt(widget->geometry().center()) != widget);
        }
        // The names stay with a song on show.
        pick(m_form->Titolo, SeraEntry);
    }
}

void Form4Test::arrowsAndFocusMarksStandOut_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light theme") << false;
    QTest::newRow("dark theme") << true;
}

// The drop-down arrow and the focus mark against what they are drawn on, at 3:1 at least.
void Form4Test::arrowsAndFocusMarksStandOut()
{
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    if (dark)
        QApplication::setPalette(darkPalette());
    auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    open();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    for (QComboBox *field : {m_form->Titolo, m_form->Codice_Canto, m_form->Autore}) {
        const double arrow = arrowContrast(field);
        QVERIFY2(arrow >= 3, qPrintable(u"%1 arrow %2:1"_s.arg(field->objectName()).arg(arrow)));
        const double mark = focusMarkContrast(field, m_form->Esci);
        QVERIFY2(mark >= 3, qPrintable(u"%1 focus mark %2:1"_s.arg(field->objectName()).arg(mark)));
    }
}

void Form4Test::copyWithNoSongDoesNothing()
{
    open();
    const QStringList before = m_sheet->lines();
    QTest::mouseClick(m_form->Copia, Qt::LeftButton);
    QCOMPARE(m_sheet->lines(), before);
    QVERIFY(m_form->isVisible());

    pick(m_form->Titolo, SeraEntry);
    QTest::mouseClick(m_form->Button3, Qt::LeftButton);
    QTest::mouseClick(m_form->Copia, Qt::LeftButton);
    QCOMPARE(m_sheet->lines(), before);
}

void Form4Test::browsingTitlesWithArrowsOpensNoFile()
{
    open();
    pick(m_form->Titolo, u"Alleluia dei poveri [coro esempio]"_s);
    m_form->Titolo->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(m_form->Titolo->lineEdit(), Qt::Key_Down);
    QCOMPARE(m_form->Titolo->currentText(), u"Perché tu sei con me"_s);
    QCOMPARE(m_form->Codice_Canto->currentText(), u"C3"_s);
    QCOMPARE(m_form->focusWidget(), m_form->Titolo);
    QTest::keyClick(m_form->Titolo->lineEdit(), Qt::Key_Up);
    QCOMPARE(m_form->Codice_Canto->currentText(), u"A017"_s);
    m_form->CaricaMidi->setFocus();
    QTest::keyClick(m_form->CaricaMidi, Qt::Key_Down);
    QTest::keyClick(m_form->CaricaMidi, Qt::Key_Down);
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_messages.isEmpty());
}

void Form4Test::listRowsFollowTheFont()
{
    open();
    m_form->resize(DesignWidth * 3, DesignHeight * 3);
    for (QComboBox *field : {m_form->Titolo, m_form->Autore, m_form->Codice_Canto}) {
        const QFontMetrics metrics(field->view()->font());
        QVERIFY(metrics.height() > 16);
        QVERIFY2(field->view()->sizeHintForRow(0) >= metrics.height(),
                 qPrintable(field->objectName()));
    }
}

void Form4Test::openerWithoutAProgramForTheTypeIsReported()
{
    // An opener that finds no program for ".mid", as xdg-open does with exit status 3.
    QVERIFY(writeFile(m_dir->path(), u"opener"_s, "#!/bin/sh\nexit 3\n"));
    QFile::setPermissions(folder() + u"opener"_s, QFile::ReadOwner | QFile::ExeOwner);
    m_form->setMediaOpener(MediaLauncher::programOpener(folder() + u"opener"_s));
    open();
    pick(m_form->Codice_Canto, u"A017"_s);
    clickRow(m_form->CaricaMidi, 16);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.back().second,
             u"Nessuna applicazione è associata all'estensione del file."_s);

    QVERIFY(writeFile(m_dir->path(), u"opener"_s, "#!/bin/sh\nexit 0\n"));
    clickRow(m_form->CaricaMidi, 16);
    QCOMPARE(m_messages.size(), 1);
}

QTEST_MAIN(Form4Test)
#include "form4_test.moc"
