// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form1.h"
#include "widgets/gradbutton.h"
#include "widgets/messages.h"
#include "widgets/sheeteditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace melvora;
using namespace Qt::StringLiterals;

namespace {

// Opens without checking the result, so a file that cannot be read gives an empty array and the
// comparison that uses it fails, rather than this helper.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Writes the bytes exactly as given, with no encoding or line-end conversion, so each test
// controls what the window will find on disk.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// Answers the window's dialogs as a test tells it, and counts the questions.
struct Answers {
    // openName and saveName are the answers the open and save dialogs return; suggested keeps the
    // third string the save dialog was handed, which the ChordPro test expects to be the full
    // suggested path.
    QString openName, saveName, suggested;
    // Cancel by default, so a close or exit that asks unexpectedly keeps the window open instead
    // of writing.
    TForm1::SaveChoice choice = TForm1::SaveChoice::Cancel;
    bool yes = true;
    // False by default, so any question about replacing a file is refused unless a test allows it.
    bool replace = false;
    // Counters let tests prove that a question was not asked, not just that its answer was
    // ignored.
    int saveQuestions = 0;
    int yesNoQuestions = 0;
    QString lastQuestion;
    // Each replace question in the order asked, so a test can compare both the count and the exact
    // wording.
    QStringList replaceQuestions;

    // The lambdas capture this and read the fields when called, so changing a field between two
    // saves changes the next answer without installing the dialogs again; the Answers must outlive
    // every form it is given to.
    TForm1::FileDialogs dialogs()
    {
        TForm1::FileDialogs d;
        d.openName = [this](QWidget *, const QString &, const QString &, const QString &) {
            return openName;
        };
        d.saveName = [this](QWidget *, const QString &, const QString &folder, const QString &) {
            suggested = folder;
            return saveName;
        };
        d.askSave = [this](QWidget *, const QString &) {
            ++saveQuestions;
            return choice;
        };
        d.askYesNo = [this](QWidget *, const QString &question) {
            ++yesNoQuestions;
            lastQuestion = question;
            return yes;
        };
        d.askReplace = [this](QWidget *, const QString &question) {
            replaceQuestions << question;
            return replace;
        };
        return d;
    }
};

} // namespace

// QTest runs each private slot as one test, calling init before it and cleanup after it.
class FilesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fileItemsAfterTheOthers();
    void openTransposeSaveKeepsTheFile_data();
    void openTransposeSaveKeepsTheFile();
    void failedSaveSaysWhyAndKeepsTheSheet();
    void saveAsAsksBeforeReplacingAFile_data();
    void saveAsAsksBeforeReplacingAFile();
    void saveAsksWhenAnotherProgramChangedTheFile_data();
    void saveAsksWhenAnotherProgramChangedTheFile();
    void closeAsksOnlyForAnOpenedFile();
    void unsavedMarkFollowsTheHistory();
    void pasteStartsAnUntitledSheet();
    void droppedFileOpensDroppedTextIsInserted();
    void chordProOpensAsPairsAndExports();
    void settingsKeptForTheNextStart();
    void unsavedSheetOfferedBackAfterACrash();
    void sheetLeftUnsavedOnExitIsThereNextStart();
    void recoveredSheetEndsAsItDidAndIsNamed_data();
    void recoveredSheetEndsAsItDidAndIsNamed();
    void damagedAutosaveNamedInAMessage();

private:
    // Only valid between init and cleanup, while m_dir holds a directory.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
    // Texts the application would have shown the user, collected by the sink set in init.
    QStringList m_messages;
};

void FilesTest::init()
{
    // A fresh temporary directory for every test, so files, settings and autosave never leak
    // between tests.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Each test starts with no settings and no autosave, in folders of its own.
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toLocal8Bit());
    // The autosave lives under this folder; the damaged-autosave test writes its file at
    // state/melvora inside it.
    qputenv("XDG_STATE_HOME", path(QStringLiteral("state")).toLocal8Bit());
    m_messages.clear();
    // Captures messages instead of showing them; the clear just above is what lets tests assert
    // zero or exactly one message.
    setMessageSink([this](MessageKind, const QString &text) { m_messages << text; });
}

void FilesTest::cleanup()
{
    // The sink is removed before the directory goes, so nothing can reach a lambda whose test has
    // ended.
    setMessageSink({});
    m_dir.reset();
}

void FilesTest::fileItemsAfterTheOthers()
{
    TForm1 form;
    const QList<QAction *> actions = form.PopupMenu1->actions();
    // After the history and the key's two lists.
    const int first = int(actions.indexOf(form.Ripristina)) + 3;
    // Then "Canzoniere...", the book of many songs.
    QCOMPARE(actions.size(), first + 7);
    // With first = index of Ripristina + 3, the separator sits at first, the five file items at
    // first+1 to first+5 and Canzoniere1 at first+6, so the menu has first + 7 entries.
    QVERIFY(actions[first]->isSeparator());
    const QList<QAction *> items{form.Apri1, form.FileRecenti1->menuAction(), form.Salva1,
                                 form.Salvaconnome1, form.EsportaChordPro1};
    QCOMPARE(actions.mid(first + 1, items.size()), items);
    QCOMPARE(actions.last()->objectName(), u"Canzoniere1"_s);
    QCOMPARE(form.Apri1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(form.Salva1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(form.Salvaconnome1->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // The config folder is new, so no recent files exist and the submenu is disabled.
    QVERIFY(!form.FileRecenti1->isEnabled());
}

// Each row pairs the bytes on disk with the bytes expected after one transposition, checking that
// encoding, line ends, a leading mark and a missing final break survive the round trip.
void FilesTest::openTransposeSaveKeepsTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("cp1252_crlf_not_turned_into_utf8_lf")
        << QByteArray("Do\r\nperch\xE9\r\n") << QByteArray("Do#\r\nperch\xE9\r\n");
    QTest::newRow("utf8_bom_no_final_break_kept")
        << QByteArray("\xEF\xBB\xBFLa-\ncittà") << QByteArray("\xEF\xBB\xBFLa#m\ncittà");
}

void FilesTest::openTransposeSaveKeepsTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    const QString file = path(QStringLiteral("canto.txt"));
    writeAll(file, bytes);
    ::chmod(QFile::encodeName(file).constData(), 0640);
    // Saved in place, the song's other name gets the new text too.
    const QString other = path(QStringLiteral("copia.txt"));
    // A hard link shares the file's data, so it only sees the new text if the save writes into the
    // existing file instead of replacing it with a new one.
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);

    TForm1 form;
    Answers answers;
    form.setFileDialogs(answers.dialogs());
    QVERIFY(form.openFile(file));
    QVERIFY(form.windowTitle().startsWith(QStringLiteral("canto.txt")));
    QVERIFY(!form.isWindowModified());

    // Transposes the sheet up one semitone: Do becomes Do#, La- becomes La#m.
    form.GradButton1Click();
    QVERIFY(form.isSheetModified());
    QVERIFY(form.isWindowModified());
    QVERIFY(form.saveFile());
    QCOMPARE(readAll(file), saved);
    QCOMPARE(readAll(other), saved);
    QVERIFY(!form.isWindowModified());
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
    // Masking with 07777 keeps permission and special bits and drops the file-type bits, so the
    // mode set before opening must survive the save.
    QCOMPARE(info.st_mode & 07777, 0640u);
    QVERIFY(m_messages.isEmpty());
}

void FilesTest::failedSaveSaysWhyAndKeepsTheSheet()
{
    QDir().mkpath(path(QStringLiteral("gone")));
    const QString file = path(QStringLiteral("gone/canto.txt"));
    writeAll(file, "Re\nGloria\n");
    TForm1 form;
    QVERIFY(form.openFile(file));
    form.GradButton1Click();
    // Removing the folder after opening leaves the save with nowhere to write.
    QDir(path(QStringLiteral("gone"))).removeRecursively();

    // The save fails, one message explains why, and the transposed text stays in the window marked
    // unsaved.
    QVERIFY(!form.saveFile());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.front().contains(QStringLiteral("non esiste")),
             qPrintable(m_messages.front()));
    QVERIFY(form.isSheetModified());
    QCOMPARE(form.sheetLines(), (Lines{"Re#", "Gloria"}));
}

void FilesTest::saveAsAsksBeforeReplacingAFile_data()
{
    QTest::addColumn<bool>("exportChordPro");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QByteArray>("written");
    // The dialog saw "canto", which is not there; the suffix added after it named a file that is.
    QTest::newRow("suffix_added_names_a_sheet")
        << false << u"canto"_s << u"canto.txt"_s << QByteArray("Re#\nGloria\n");
    QTest::newRow("name_typed_whole")
        << false << u"canto.txt"_s << u"canto.txt"_s << QByteArray("Re#\nGloria\n");
    QTest::newRow("export_suffix_added_names_a_song")
        << true << u"brano"_s << u"brano.cho"_s << QByteArray("[Re#]Gloria\n");
}

// Each row writes an old file under the existing name first, so the dialog's typed name, once a
// suffix is added, collides with it.
void FilesTest::saveAsAsksBeforeReplacingAFile()
{
    QFETCH(bool, exportChordPro);
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(QByteArray, written);
    writeAll(path(existing), "vecchio\n");
    TForm1 form;
    Answers answers;
    form.setFileDialogs(answers.dialogs());
    form.setSheetLines({"Re", "Gloria"});
    form.GradButton1Click();
    // Both paths ask for a name through the same saveName answer and must both ask before
    // replacing.
    const auto save = [&] { return exportChordPro ? form.exportChordPro() : form.saveFileAs(); };

    answers.saveName = path(typed);
    answers.replace = false;
    // Refusing the replacement makes the save return false, leaves the old bytes and creates no
    // file under the bare typed name.
    QVERIFY(!save());
    QCOMPARE(answers.replaceQuestions,
             QStringList{u"Il file «%1» esiste già. Sostituirlo?"_s.arg(existing)});
    QCOMPARE(readAll(path(existing)), QByteArray("vecchio\n"));
    QVERIFY(!QFileInfo::exists(path(u"canto"_s)) && !QFileInfo::exists(path(u"brano"_s)));
    QVERIFY(form.isSheetModified());

    answers.replace = true;
    // The second save asks again, so the question count reaches 2 and the file now holds the
    // sheet's text or its ChordPro form.
    QVERIFY(save());
    QCOMPARE(readAll(path(existing)), written);
    QCOMPARE(answers.replaceQuestions.size(), 2);

    // A name no file has yet is never asked about.
    answers.saveName = path(u"nuovo"_s);
    QVERIFY(save());
    QCOMPARE(answers.replaceQuestions.size(), 2);
    QCOMPARE(readAll(path(u"nuovo"_s + (exportChordPro ? u".cho"_s : u".txt"_s))), written);
}

void FilesTest::saveAsksWhenAnotherProgramChangedTheFile_data()
{
    QTest::addColumn<QString>("how");
    // An editor that renames its copy over the file, one that writes into it, one that keeps
    // the length and only the time tells.
    QTest::newRow("replaced_by_rename") << u"rename"_s;
    QTest::newRow("rewritten_in_place") << u"in place"_s;
    QTest::newRow("same_length_new_time") << u"same length"_s;
}

void FilesTest::saveAsksWhenAnotherProgramChangedTheFile()
{
    QFETCH(QString, how);
    const QString file = path(u"canto.txt"_s);
    writeAll(file, "Re\nGloria\n");
    TForm1 form;
    Answers answers;
    form.setFileDialogs(answers.dialogs());
    QVERIFY(form.openFile(file));
    form.GradButton1Click();
    // Saving what the window itself wrote asks nothing.
    QVERIFY(form.saveFile());
    QVERIFY(answers.replaceQuestions.isEmpty());
    // A second transposition leaves something unsaved: Re became Re# and saved, now Mi, which is
    // what the accepted save writes at the end.
    form.GradButton1Click();

    const QByteArray theirs =
        how == u"same length"_s ? QByteArray("Sol\nGloria\n") : QByteArray("Fa\nGloria a te\n");
    if (how == u"rename"_s) {
        writeAll(path(u"copia.txt"_s), theirs);
        QVERIFY(QFile::remove(file));
        // Removing and renaming puts a different file under the same name, as editors that save
        // through a copy do.
        QVERIFY(QFile::rename(path(u"copia.txt"_s), file));
    } else {
        writeAll(file, theirs);
        // Within the same tick of a coarse clock the time alone might not tell.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    }

    answers.replace = false;
    // Refused, the save returns false and the other program's text stays on disk.
    QVERIFY(!form.saveFile());
    QCOMPARE(
        answers.replaceQuestions,
        QStringList{
            u"Il file «canto.txt» è stato modificato da un altro programma: sovrascrivere?"_s});
    QCOMPARE(readAll(file), theirs);
    QVERIFY(form.isSheetModified());

    answers.replace = true;
    QVERIFY(form.saveFile());
    QCOMPARE(readAll(file), QByteArray("Mi\nGloria\n"));
    // After the window's own overwrite a further save asks nothing, so the count stays 2.
    QVERIFY(form.saveFile());
    QCOMPARE(answers.replaceQuestions.size(), 2);
}

void FilesTest::closeAsksOnlyForAnOpenedFile()
{
    Answers answers;
    {
        // A sheet never saved closes as it always did.
        TForm1 form;
        form.setFileDialogs(answers.dialogs());
        // Shown, so close() goes through the window's close handling.
        form.show();
        form.GradButton1Click();
        QVERIFY(form.close());
        QCOMPARE(answers.saveQuestions, 0);
    }
    const QString file = path(QStringLiteral("canto.txt"));
    writeAll(file, "Re\nGloria\n");
    TForm1 form;
    form.setFileDialogs(answers.dialogs());
    form.show();
    QVERIFY(form.openFile(file));
    form.GradButton1Click();

    answers.choice = TForm1::SaveChoice::Cancel;
    // With Cancel answered, this request to leave is abandoned: the window stays visible after
    // exactly one question.
    form.GradButton2Click();
    QVERIFY(form.isVisible());
    QCOMPARE(answers.saveQuestions, 1);

    answers.choice = TForm1::SaveChoice::Save;
    // Answering Save makes closing write the transposed sheet to the opened file.
    QVERIFY(form.close());
    QCOMPARE(readAll(file), QByteArray("Re#\nGloria\n"));
}

void FilesTest::unsavedMarkFollowsTheHistory()
{
    const QString file = path(QStringLiteral("canto.txt"));
    writeAll(file, "Re\nGloria\nLa\nAmen\n");
    TForm1 form;
    form.show();
    QVERIFY(form.openFile(file));
    // The cursor fields tell the opened sheet, not the one before it.
    QCOMPARE(form.GradButton5->caption(), QStringLiteral("Riga 1"));
    QCOMPARE(form.GradButton7->caption(), QStringLiteral("2 caratteri nella riga"));
    form.GradButton1Click();
    QVERIFY(form.isSheetModified() && form.isWindowModified());
    form.Annulla->trigger();
    QVERIFY(!form.isSheetModified() && !form.isWindowModified());
    form.Ripristina->trigger();
    QVERIFY(form.isSheetModified());
    // The saved point moves: from here undo marks the sheet modified and redo back to the saved
    // state clears the mark.
    QVERIFY(form.saveFile());
    form.Annulla->trigger();
    QVERIFY(form.isSheetModified());
    form.Ripristina->trigger();
    QVERIFY(!form.isSheetModified());
}

void FilesTest::pasteStartsAnUntitledSheet()
{
    Answers answers;
    const QString file = path(QStringLiteral("canto.txt"));
    writeAll(file, "Re\nGloria\n");
    TForm1 form;
    form.setFileDialogs(answers.dialogs());
    form.show();
    QVERIFY(form.openFile(file));
    QApplication::clipboard()->setText(QStringLiteral("Do\nAlleluia\n"));
    // Pasting replaces the sheet with the clipboard's text and drops the opened file's name.
    form.Copiadallamemoria1Click();
    QCOMPARE(form.filePath(), QString());
    // Saving asks for a name; refused, the opened file is untouched.
    answers.saveName.clear();
    // An empty name counts as a refused dialog, so nothing is written and the opened file keeps
    // its bytes.
    QVERIFY(!form.saveFile());
    QCOMPARE(readAll(file), QByteArray("Re\nGloria\n"));
    // One undo brings the old text back with its name, unchanged; redo the pasted one, untitled.
    form.Annulla->trigger();
    QCOMPARE(form.filePath(), QFileInfo(file).absoluteFilePath());
    QVERIFY(!form.isSheetModified());
    form.Ripristina->trigger();
    QCOMPARE(form.filePath(), QString());
    answers.saveName = path(QStringLiteral("nuovo.txt"));
    QVERIFY(form.saveFile());
    QCOMPARE(readAll(answers.saveName), QByteArray("Do\nAlleluia\n"));
    QCOMPARE(readAll(file), QByteArray("Re\nGloria\n"));
}

void FilesTest::droppedFileOpensDroppedTextIsInserted()
{
    const QString file = path(QStringLiteral("canto.txt"));
    writeAll(file, "Sol\nAndate\n");
    TForm1 form;
    form.show();
    // Events are sent only after the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *viewport = form.RxRichEdit1->viewport();
    // Sends an enter event then a drop to the editor's viewport at the same point and reports
    // whether the drop was accepted.
    const auto drop = [viewport](QMimeData *data) {
        const QPointF at(5, 5);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        return dropped.isAccepted();
    };

    QMimeData fileData;
    fileData.setUrls({QUrl::fromLocalFile(file)});
    // The data carries both a URL and its text; the file must be opened rather than the URL text
    // inserted.
    fileData.setText(QUrl::fromLocalFile(file).toString());
    QVERIFY(drop(&fileData));
    // QTRY_COMPARE polls, so the test allows the file to be opened after the drop event returns.
    QTRY_COMPARE(form.sheetLines(), (Lines{"Sol", "Andate"}));
    QCOMPARE(form.filePath(), file);

    QMimeData textData;
    textData.setText(QStringLiteral("Mi "));
    QVERIFY(drop(&textData));
    // Plain text is inserted where it is dropped, at the start of the first line.
    QCOMPARE(form.sheetLines(), (Lines{"Mi Sol", "Andate"}));
}

void FilesTest::chordProOpensAsPairsAndExports()
{
    const QString song = path(QStringLiteral("canto.cho"));
    writeAll(song, "{title: Tu scendi dalle stelle}\n\n[Do]Tu scendi dalle [Sol]stelle\n");
    TForm1 form;
    Answers answers;
    form.setFileDialogs(answers.dialogs());
    QVERIFY(form.openFile(song));
    // Each chord lands at the column of its bracket: "Tu scendi dalle " is 16 characters, so Sol
    // follows Do after 14 spaces, at column 16.
    const Lines sheet{"", "Tu scendi dalle stelle", "",
                      "", "Do              Sol",    "Tu scendi dalle stelle"};
    QCOMPARE(form.sheetLines(), sheet);
    QVERIFY(form.windowTitle().startsWith(QStringLiteral("canto.cho")));

    // Saving never writes a sheet over the ChordPro song: it asks where, offering a .txt.
    answers.saveName = path(QStringLiteral("canto.txt"));
    // Saving a sheet opened from ChordPro asks for a name, and the dialog is offered canto.txt,
    // leaving the .cho file untouched.
    QVERIFY(form.saveFile());
    QCOMPARE(answers.suggested, path(QStringLiteral("canto.txt")));
    QCOMPARE(readAll(song),
             QByteArray("{title: Tu scendi dalle stelle}\n\n[Do]Tu scendi dalle [Sol]stelle\n"));

    form.GradButton1Click();
    answers.saveName = path(QStringLiteral("su.cho"));
    // Export writes the transposed chords back into ChordPro brackets under the same title.
    QVERIFY(form.exportChordPro());
    QCOMPARE(readAll(path(QStringLiteral("su.cho"))),
             QByteArray("{title: Tu scendi dalle stelle}\n\n[Do#]Tu scendi dalle [Sol#]stelle\n"));
}

void FilesTest::settingsKeptForTheNextStart()
{
    QStringList opened;
    {
        TForm1 form;
        // The config folder is empty, so there is no saved geometry yet.
        form.startSession();
        QVERIFY(!form.hasSavedGeometry());
        form.show();
        form.resize(700, 500);
        // Two clicks; the check at the end expects the design size plus two points.
        form.Font2Click();
        form.Font2Click();
        form.CheckBox3->setChecked(true);
        // Ten files are opened, newest prepended, so opened.front() is the last one; only eight
        // come back as recent files.
        for (int i = 0; i < 10; ++i) {
            const QString file = path(QStringLiteral("canto%1.txt").arg(i));
            writeAll(file, "Re\n");
            QVERIFY(form.openFile(file));
            opened.prepend(file);
        }
        // Closing is what stores the size, font, checkbox and recent files for the next start.
        QVERIFY(form.close());
    }
    TForm1 form;
    // Read before startSession, so it is the size the editor starts with before any setting is
    // restored.
    const int designPoints = form.RxRichEdit1->pointSize();
    form.startSession();
    QVERIFY(form.hasSavedGeometry());
    form.show();
    QCOMPARE(form.size(), QSize(700, 500));
    QVERIFY(form.CheckBox3->isChecked());
    const QList<QAction *> recent = form.FileRecenti1->actions();
    QCOMPARE(recent.size(), 8);
    QCOMPARE(recent.front()->text(), opened.front());
    // Two points more than the design size, at the window's scale.
    const double scale = 500.0 / 413;
    QVERIFY2(std::abs(form.RxRichEdit1->pointSize() - (designPoints + 2) * scale) <= 1.5,
             qPrintable(QString::number(form.RxRichEdit1->pointSize())));
}

void FilesTest::unsavedSheetOfferedBackAfterACrash()
{
    Answers answers;
    {
        TForm1 form;
        form.setFileDialogs(answers.dialogs());
        form.startSession();
        form.setSheetLines({"La", "Non perdermi"});
        // A crash: the window goes without closing, after the autosave's delay.
        QTest::qWait(3500);
    }
    // The first session had nothing to offer back, so no yes/no question was asked.
    QCOMPARE(answers.yesNoQuestions, 0);
    {
        TForm1 form;
        answers.yes = true;
        form.setFileDialogs(answers.dialogs());
        form.startSession();
        // One question, answered yes, restores the text and leaves it unsaved.
        QCOMPARE(answers.yesNoQuestions, 1);
        QCOMPARE(form.sheetLines(), (Lines{"La", "Non perdermi"}));
        QVERIFY(form.isSheetModified());
        // A logout: the sheet is kept again, unasked.
        form.closeForTermination();
        QCOMPARE(answers.saveQuestions, 0);
    }
    {
        TForm1 form;
        answers.yes = false;
        form.setFileDialogs(answers.dialogs());
        form.startSession();
        // The second offer is refused and the window starts with a different sheet.
        QCOMPARE(answers.yesNoQuestions, 2);
        QVERIFY(form.sheetLines() != (Lines{"La", "Non perdermi"}));
    }
    TForm1 form;
    form.setFileDialogs(answers.dialogs());
    form.startSession();
    // A refused sheet is not offered again.
    QCOMPARE(answers.yesNoQuestions, 2);
}

void FilesTest::sheetLeftUnsavedOnExitIsThereNextStart()
{
    Answers answers;
    {
        TForm1 form;
        form.setFileDialogs(answers.dialogs());
        form.startSession();
        form.setSheetLines({"Sol", "Incollato e trasportato"});
        // Leaving with an untitled sheet asks nothing; the sheet is kept for the next start
        // instead.
        form.GradButton2Click();
    }
    QCOMPARE(answers.saveQuestions, 0);
    {
        // Simply there again, unasked, still unsaved.
        TForm1 form;
        form.setFileDialogs(answers.dialogs());
        form.startSession();
        QCOMPARE(answers.yesNoQuestions, 0);
        QCOMPARE(form.sheetLines(), (Lines{"Sol", "Incollato e trasportato"}));
        QVERIFY(form.isSheetModified());
        // Clearing and undoing brings the same text back before saving it under a name.
        form.Pulisci1Click();
        form.Annulla->trigger();
        // Saved, nothing is left for the next start.
        answers.saveName = path(QStringLiteral("salvato.txt"));
        QVERIFY(form.saveFile());
        // With the sheet saved, exiting leaves nothing for the next start, so no question and no
        // restored text follow.
        form.GradButton2Click();
    }
    TForm1 form;
    form.setFileDialogs(answers.dialogs());
    form.startSession();
    QCOMPARE(answers.yesNoQuestions, 0);
    QVERIFY(form.sheetLines() != (Lines{"Sol", "Incollato e trasportato"}));
}

void FilesTest::recoveredSheetEndsAsItDidAndIsNamed_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("no final line break") << u"Sol   Re\nsenza a capo"_s;
    QTest::newRow("a final line break") << u"Sol   Re\ncon a capo\n"_s;
    QTest::newRow("an empty line last") << u"Sol   Re\ncon una riga vuota\n\n"_s;
}

void FilesTest::recoveredSheetEndsAsItDidAndIsNamed()
{
    QFETCH(QString, text);
    Answers answers;
    {
        TForm1 form;
        form.setFileDialogs(answers.dialogs());
        form.startSession();
        // Sets the exact text, final line breaks included, which the restored sheet must match
        // character for character.
        form.RxRichEdit1->assignText(text);
        // A logout keeps the sheet unasked, as a crash after the autosave's delay would.
        form.closeForTermination();
    }
    TForm1 form;
    form.setFileDialogs(answers.dialogs());
    form.startSession();
    QCOMPARE(answers.yesNoQuestions, 1);
    // Which sheet it is: its first words and when it was kept.
    QVERIFY2(answers.lastQuestion.contains(u"«Sol Re»"_s) &&
                 answers.lastQuestion.contains(u"alle "_s),
             qPrintable(answers.lastQuestion));
    QCOMPARE(form.RxRichEdit1->toPlainText(), text);
}

void FilesTest::damagedAutosaveNamedInAMessage()
{
    const QString autosave = path(QStringLiteral("state/melvora/foglio-non-salvato.txt"));
    QVERIFY(QDir().mkpath(QFileInfo(autosave).absolutePath()));
    // A hand-written autosave that the start must reject instead of offering.
    writeAll(autosave, "melvora-autosave 1\nfile=\n\nLa\nNon perdermi");
    Answers answers;
    TForm1 form;
    form.setFileDialogs(answers.dialogs());
    form.startSession();
    // Nothing is offered; a single message names the autosave's path with ".danneggiato" appended.
    QCOMPARE(answers.yesNoQuestions, 0);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.front().contains(QStringLiteral("danneggiato")) &&
                 m_messages.front().contains(autosave + QStringLiteral(".danneggiato»")),
             qPrintable(m_messages.front()));
}

int main(int argc, char **argv)
{
    // A QApplication, since the tests use widgets, the clipboard and drag events.
    QApplication app(argc, argv);
    FilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "files_test.moc"
