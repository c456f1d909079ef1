// SPDX-License-Identifier: GPL-3.0-or-later
// "Canzoniere...": the songbook's dialog as a user works it, its PDF read back with poppler.
#include "app/form1.h"
#include "app/songbookdialog.h"
#include "widgets/messages.h"
#include "widgets/sheeteditor.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace melvora;
using namespace Qt::StringLiterals;

namespace {

// A song in the sheet format the tests save to disk: a title, a blank line, then chord lines each
// above a lyric line. Its chords make "Sol maggiore" the key as written, and "Mim" appears only in
// a chord line, which is how the lyrics-only test can check that chords are gone.
const QString sol = u"Alla tua mensa\n\n"
                    u"Sol        Re       Mim\nAlla tua mensa, Signore,\n"
                    u"Do          Re\nveniamo con gioia\n"
                    u"Sol   Re   Sol\nTi lodiamo\n"_s;

// QVERIFY returns from this void helper on failure, so the test carries on and fails later, on the
// missing song. The QFile closes when it leaves scope, so the text is on disk before the dialog
// reads it.
void write(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Runs pdftotext with "-" so the text comes back on standard output, waiting up to 30 s. If the
// tool cannot start, the result is empty, and every check that the PDF contains some text then
// fails.
QString pdfText(const QString &path)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Returns the first row whose text begins with the prefix, or -1 if none does. Capo entries carry
// more text after "Capotasto al N° tasto", so findText's exact match would not find them.
int indexStartingWith(const QComboBox *box, const QString &text)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).startsWith(text))
            return i;
    }
    return -1;
}

} // namespace

class SongbookDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theMenuItemOpensItBesideTheWindowAndTakesTheOpenSheet();
    void keyAndCapoComeFromTheProgramsOwnLists();
    void theListIsSavedAndOpenedAgain();
    void everyProblemIsShownAndTheListKept();
    void theWordsOnlyEditionHasNoChords();

private:
    // A dialog whose file dialogs answer with these paths and codes.
    SongbookDialog *dialog(const QStringList &files = {}, const QStringList &codes = {});

    // Each init replaces this folder, which removes the previous one, so every test starts with an
    // empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SongbookDialog> m_dialog;
    QStringList m_messages;
    // The save answer reads this field when it is called, not when the dialog is built, so a test
    // may set it after calling dialog().
    QString m_saveName;
};

void SongbookDialogTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_messages.clear();
    // Every message the program reports goes into m_messages, so a test can check that nothing was
    // reported.
    setMessageSink([this](MessageKind, const QString &text) { m_messages << text; });
}

void SongbookDialogTest::cleanup()
{
    // The dialog is destroyed while the message sink still collects, and only then is the sink
    // cleared.
    m_dialog.reset();
    setMessageSink({});
}

// Each call destroys the dialog made by the previous call, so a pointer from an earlier call must
// not be used afterwards.
SongbookDialog *SongbookDialogTest::dialog(const QStringList &files, const QStringList &codes)
{
    // The open-sheet source returns an empty sheet, since these dialogs have no window to take one
    // from.
    m_dialog = std::make_unique<SongbookDialog>([] { return SongbookDialog::OpenSheet{}; });
    SongbookDialog::Dialogs answers;
    // addFiles gets this list, so each listed path becomes one row, in this order.
    answers.openNames = [files](QWidget *, const QString &, const QString &, const QString &) {
        return files;
    };
    answers.openName = [](QWidget *, const QString &, const QString &, const QString &) {
        return QString();
    };
    answers.saveName = [this](QWidget *, const QString &, const QString &, const QString &) {
        return m_saveName;
    };
    // addFromCatalogue gets these codes; the catalogue they are looked up in is the sample one set
    // just below.
    answers.pickCodes = [codes](QWidget *, const QString &) { return codes; };
    m_dialog->setDialogs(answers);
    m_dialog->setCataloguePath(QStringLiteral(MELVORA_SAMPLE_CATALOGUE));
    return m_dialog.get();
}

void SongbookDialogTest::theMenuItemOpensItBesideTheWindowAndTakesTheOpenSheet()
{
    TForm1 form;
    form.setSheetLines({"Re   La", "Scende la sera"});
    auto *item = form.findChild<QAction *>(u"Canzoniere1"_s);
    QVERIFY(item);
    QCOMPARE(item->text(), u"Canzoniere..."_s);
    // The dialog is looked up as a child of the form, so triggering the item must create it with
    // the form as its parent.
    item->trigger();
    auto *songbook = form.findChild<SongbookDialog *>();
    QVERIFY(songbook && songbook->isVisible());
    QVERIFY(!songbook->isModal());
    songbook->addOpenSheet();
    // Never saved: taken as it is, and named so in the list.
    const BookList list = songbook->list();
    QCOMPARE(list.entries.size(), std::size_t(1));
    QCOMPARE(list.entries[0].kind, BookEntry::Kind::Sheet);
    QCOMPARE(list.entries[0].sheet, (Lines{"Re   La", "Scende la sera"}));
    QVERIFY(songbook->songList()->item(0)->text().startsWith(u"Scende la sera"_s));
    // The item again shows the same dialog.
    item->trigger();
    // A second trigger shows the existing dialog again instead of creating a new one.
    QCOMPARE(form.findChildren<SongbookDialog *>().size(), 1);
}

void SongbookDialogTest::keyAndCapoComeFromTheProgramsOwnLists()
{
    const QString song = m_dir->filePath(u"mensa.txt"_s);
    write(song, sol);
    SongbookDialog *d = dialog({song});
    d->addFiles();
    QCOMPARE(d->songList()->count(), 1);
    // The first entry names the key the song is written in, so with 13 entries the other 12 are
    // keys to move to.
    QCOMPARE(d->keyBox()->itemText(0), u"Com'è scritto: Sol maggiore"_s);
    QCOMPARE(d->keyBox()->count(), 13);
    const int la = d->keyBox()->findText(u"La maggiore"_s);
    QVERIFY(la > 0);
    d->keyBox()->setCurrentIndex(la);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as a user's
    // choice would emit it.
    emit d->keyBox()->activated(la);
    QCOMPARE(d->list().entries[0].commands, (std::vector<std::string>{"to-key:La"}));
    // The frets of "Capotasto...", best first, for the key chosen.
    QVERIFY(d->capoBox()->count() >= 10);
    const int third = indexStartingWith(d->capoBox(), u"Capotasto al 3° tasto"_s);
    QVERIFY(third >= 0);
    d->capoBox()->setCurrentIndex(third);
    emit d->capoBox()->activated(third);
    QCOMPARE(d->list().entries[0].commands, (std::vector<std::string>{"to-key:La", "capo:3"}));
    QCOMPARE(d->keyBox()->currentText(), u"La maggiore"_s);

    m_saveName = m_dir->filePath(u"libro"_s);
    // The name has no extension, and the file is read back as libro.pdf, so saving adds ".pdf".
    QVERIFY(d->savePdf());
    const QString text = pdfText(m_saveName + u".pdf"_s);
    QVERIFY2(text.contains(u"Tonalità: La maggiore"_s), qPrintable(text));
    QVERIFY2(text.contains(u"Capotasto al 3° tasto"_s), qPrintable(text));
    // The shapes of La with a capo on the third fret: Fa#.
    QVERIFY2(text.contains(u"Fa#"_s), qPrintable(text));
    QVERIFY(m_messages.isEmpty());
}

void SongbookDialogTest::theListIsSavedAndOpenedAgain()
{
    QDir(m_dir->path()).mkdir(u"canti"_s);
    const QString song = m_dir->filePath(u"canti/mensa.txt"_s);
    write(song, sol);
    SongbookDialog *d = dialog({song}, {u"C002"_s});
    d->titleField()->setText(u"Messa di prova"_s);
    d->addFiles();
    // The catalogue song is added after the file, and moving the selection up puts it at row 0.
    // That is why C002 comes first in the saved list.
    d->addFromCatalogue();
    d->moveSelected(-1);
    QCOMPARE(d->songList()->currentRow(), 0);
    // Row 0 is now the catalogue song, whose written key is Fa maggiore, so choosing Sol records
    // "to-key:Sol" on that song only.
    QVERIFY(d->keyBox()->itemText(0).endsWith(u"Fa maggiore"_s));
    emit d->keyBox()->activated(d->keyBox()->findText(u"Sol maggiore"_s));
    QVERIFY(d->saveList(m_dir->filePath(u"messa.txt"_s)));
    QFile saved(m_dir->filePath(u"messa.txt"_s));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Paths inside the list's folder are written from there.
    QCOMPARE(QString::fromUtf8(saved.readAll()),
             u"Titolo: Messa di prova\nC002 to-key:Sol\ncanti/mensa.txt\n"_s);

    // The list is copied here because the dialog() call below destroys d.
    const BookList before = d->list();
    SongbookDialog *again = dialog();
    QVERIFY(again->openList(m_dir->filePath(u"messa.txt"_s)));
    QCOMPARE(again->titleField()->text(), u"Messa di prova"_s);
    const BookList after = again->list();
    QCOMPARE(after.entries.size(), before.entries.size());
    for (std::size_t i = 0; i < after.entries.size(); ++i) {
        QCOMPARE(after.entries[i].reference, before.entries[i].reference);
        QCOMPARE(after.entries[i].commands, before.entries[i].commands);
    }
    QVERIFY(again->problems().isEmpty());
}

void SongbookDialogTest::everyProblemIsShownAndTheListKept()
{
    const QString song = m_dir->filePath(u"mensa.txt"_s);
    write(song, sol);
    // Three rows result: the written song, a path that does not exist, and a code the catalogue
    // lacks.
    SongbookDialog *d = dialog({song, m_dir->filePath(u"manca.txt"_s)}, {u"Z999"_s});
    d->addFiles();
    d->addFromCatalogue();
    m_saveName = m_dir->filePath(u"libro.pdf"_s);
    QVERIFY(!d->savePdf());
    // Problems are numbered from 1 by row. Each names the path or code it concerns, and both are
    // reported in one attempt.
    QCOMPARE(d->problems(),
             (QStringList{u"Canto 2 (%1): il file o la cartella non esiste"_s.arg(
                              m_dir->filePath(u"manca.txt"_s)),
                          u"Canto 3 (Z999): nessun canto del catalogo ha questo codice"_s}));
    QVERIFY(!QFile::exists(m_saveName));
    // The failed save leaves all three rows in place.
    QCOMPARE(d->songList()->count(), 3);
    // Once the song that cannot be found goes, the book is made.
    d->songList()->setCurrentRow(1);
    // Rows [mensa, manca, Z999]: removing row 1 leaves [mensa, Z999], so row 1 is now Z999 and the
    // second removal takes it.
    d->removeSelected();
    d->songList()->setCurrentRow(1);
    d->removeSelected();
    QVERIFY(d->savePdf());
    QVERIFY(d->problems().isEmpty());
    // The name already ends in .pdf, and the file exists under exactly that name, so no second
    // extension is added.
    QVERIFY(QFile::exists(m_saveName));
}

void SongbookDialogTest::theWordsOnlyEditionHasNoChords()
{
    const QString song = m_dir->filePath(u"mensa.txt"_s);
    write(song, sol);
    SongbookDialog *d = dialog({song});
    d->addFiles();
    d->lyricsButton()->setChecked(true);
    d->paperBox()->setCurrentText(u"A5"_s);
    QCOMPARE(d->options().edition, BookEdition::Lyrics);
    QCOMPARE(d->options().paper, BookPaper::A5);
    m_saveName = m_dir->filePath(u"testo.pdf"_s);
    QVERIFY(d->savePdf());
    const QString text = pdfText(m_saveName);
    QVERIFY(text.contains(u"Alla tua mensa, Signore,"_s));
    // "Mim" appears only in a chord line of the song, so its absence shows that chords were left
    // out. The missing key heading shows that the header line was dropped too.
    QVERIFY(!text.contains(u"Mim"_s));
    QVERIFY(!text.contains(u"Tonalità"_s));
}

QTEST_MAIN(SongbookDialogTest)
#include "songbookdialog_test.moc"
