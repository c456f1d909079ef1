// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/catalogue_ui/catalogueui_fixture.h"
#include "catalogue/ui/launcher.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace melvora;

using namespace Qt::StringLiterals;

class LauncherTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void rowsNameTheirFiles_data();
    void rowsNameTheirFiles();
    void failuresGiveTheirResults_data();
    void failuresGiveTheirResults();
    void otherLetterCaseIsFound_data();
    void otherLetterCaseIsFound();
    void codesLeavingTheFolderAreRefused_data();
    void codesLeavingTheFolderAreRefused();

private:
    // Ends the temporary folder's path with a slash so that expected paths are built as folder() +
    // relative, matching the path the launcher hands to the opener when given this folder.
    QString folder() const { return m_dir->path() + u"/"_s; }

    // Held by pointer so that init() can replace the folder on each run; QTemporaryDir removes its
    // folder by default when destroyed, so the previous run's files disappear on replacement.
    std::unique_ptr<QTemporaryDir> m_dir;
    MediaLauncher m_launcher;
    QStringList m_opened;
    // The opener's return value; failuresGiveTheirResults sets it to false to drive the launcher
    // into LaunchNoAssociation.
    bool m_programTakesIt = true;
};

void LauncherTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_opened.clear();
    m_programTakesIt = true;
    // The opener records each path it receives and reports m_programTakesIt, so the tests see
    // exactly what the launcher tried to open without starting any program.
    m_launcher.setOpener([this](const QString &path) {
        m_opened.append(path);
        return m_programTakesIt;
    });
}

void LauncherTest::rowsNameTheirFiles_data()
{
    // Each row pairs a row number with the file that row must open for code A017, as the rows
    // show: 0 gives suffix m, 11 gives x, 12 gives k, 16 the doubled kk, 19 zz, 20 to 25 the
    // scores a to f, and 28 the MP3 ending in c.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("relative");

    QTest::newRow("first MIDI") << 0 << u"mid/A017m.mid"_s;
    QTest::newRow("last MIDI") << 11 << u"mid/A017x.mid"_s;
    QTest::newRow("first karaoke") << 12 << u"mid/A017k.mid"_s;
    QTest::newRow("doubled karaoke letter") << 16 << u"mid/A017kk.mid"_s;
    QTest::newRow("last karaoke") << 19 << u"mid/A017zz.mid"_s;
    QTest::newRow("first score") << 20 << u"pdf/A017a.pdf"_s;
    QTest::newRow("last score") << 25 << u"pdf/A017f.pdf"_s;
    QTest::newRow("last MP3") << 28 << u"mp3/A017c.mp3"_s;
}

void LauncherTest::rowsNameTheirFiles()
{
    QFETCH(int, row);
    QFETCH(QString, relative);

    QVERIFY(writeFile(m_dir->path(), relative, "x"));
    QCOMPARE(m_launcher.open(folder(), u"A017"_s, row), int(LaunchOpened));
    QCOMPARE(m_opened, QStringList{folder() + relative});
    // A successful launch carries no message.
    QCOMPARE(launchMessage(LaunchOpened), QString());
}

void LauncherTest::failuresGiveTheirResults_data()
{
    QTest::addColumn<QString>("present");
    QTest::addColumn<bool>("programTakesIt");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");

    // Missing file writes A017n so mid/ exists but A017m does not; missing folder writes only
    // under pdf/ so mid/ is absent; the third row makes mid/A017m.mid a folder, which still counts
    // as a missing file.
    QTest::newRow("missing file") << u"mid/A017n.mid"_s << true << int(LaunchFileNotFound)
                                  << u"File non trovato."_s;
    QTest::newRow("missing folder")
        << u"pdf/A017m.mid"_s << true << int(LaunchPathNotFound) << u"Percorso non corretto."_s;
    QTest::newRow("folder where the file should be")
        << u"mid/A017m.mid/x"_s << true << int(LaunchFileNotFound) << u"File non trovato."_s;
    QTest::newRow("no program for the type")
        << u"mid/A017m.mid"_s << false << int(LaunchNoAssociation)
        << u"Nessuna applicazione è associata all'estensione del file."_s;
}

void LauncherTest::failuresGiveTheirResults()
{
    QFETCH(QString, present);
    QFETCH(bool, programTakesIt);
    QFETCH(int, result);
    QFETCH(QString, message);

    QVERIFY(writeFile(m_dir->path(), present, "x"));
    m_programTakesIt = programTakesIt;
    QCOMPARE(m_launcher.open(folder(), u"A017"_s, 0), result);
    QCOMPARE(launchMessage(result), message);
    // The opener is reached only when the file exists, so only the no-association row records one
    // path.
    QCOMPARE(m_opened.size(), result == LaunchNoAssociation ? 1 : 0);
}

void LauncherTest::otherLetterCaseIsFound_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("opened");

    // Folder, code and file name are matched without regard to case, and the opened path keeps the
    // spelling found on disk; when both spellings exist, the exact one wins.
    QTest::newRow("file in capitals") << QStringList{u"mid/A017M.MID"_s} << u"mid/A017M.MID"_s;
    QTest::newRow("code in small letters") << QStringList{u"mid/a017m.mid"_s} << u"mid/a017m.mid"_s;
    QTest::newRow("folder in capitals") << QStringList{u"MID/A017m.mid"_s} << u"MID/A017m.mid"_s;
    QTest::newRow("exact name preferred")
        << QStringList{u"mid/A017M.mid"_s, u"mid/A017m.mid"_s} << u"mid/A017m.mid"_s;
}

void LauncherTest::otherLetterCaseIsFound()
{
    QFETCH(QStringList, present);
    QFETCH(QString, opened);

    for (const QString &file : present)
        QVERIFY(writeFile(m_dir->path(), file, "x"));
    QCOMPARE(m_launcher.open(folder(), u"A017"_s, 0), int(LaunchOpened));
    QCOMPARE(m_opened, QStringList{folder() + opened});
}

void LauncherTest::codesLeavingTheFolderAreRefused_data()
{
    QTest::addColumn<QString>("code");

    // Every code here must be refused with LaunchPathNotFound before any file is looked up.
    QTest::newRow("empty code") << QString();
    QTest::newRow("parent folder") << u"../secret"_s;
    QTest::newRow("dots alone") << u".."_s;
    QTest::newRow("slash") << u"sub/secret"_s;
    QTest::newRow("backslash") << u"sub\\secret"_s;
    QTest::newRow("absolute path") << u"/tmp/secret"_s;
    QTest::newRow("line break") << u"A017\n"_s;
    QTest::newRow("control character") << u"A0\x01"_s;
}

void LauncherTest::codesLeavingTheFolderAreRefused()
{
    QFETCH(QString, code);

    // Each code would name an existing file if it were used.
    QVERIFY(writeFile(m_dir->path(), u"secretm.mid"_s, "x"));
    // Row 0 adds suffix m, so "../secret" would reach secretm.mid in the root, "sub/secret" this
    // file, the empty code mid/m.mid and "A017\n" the file with a line break in its name.
    QVERIFY(writeFile(m_dir->path(), u"mid/sub/secretm.mid"_s, "x"));
    QVERIFY(writeFile(m_dir->path(), u"mid/m.mid"_s, "x"));
    QVERIFY(writeFile(m_dir->path(), u"mid/A017\nm.mid"_s, "x"));
    QCOMPARE(m_launcher.open(folder(), code, 0), int(LaunchPathNotFound));
    // The opener is never called for a refused code.
    QVERIFY(m_opened.isEmpty());
}

QTEST_MAIN(LauncherTest)
#include "launcher_test.moc"
