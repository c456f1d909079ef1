// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sheetdocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace melvora;
using namespace Qt::StringLiterals;

class SheetDocumentTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init() before each test function. Each test gets a fresh temporary directory,
    // and the previous one is removed when the old QTemporaryDir is released.
    void init();
    void readsSheetsAndChordProSongs();
    void followsEditsAndSaves();
    void autosaveOutlivesTheWindow();
    void unreadableAutosaveKeptAside_data();
    void unreadableAutosaveKeptAside();
    void autosaveNeverLargerThanTheReaderTakes();

private:
    void writeFile(const QString &path, const QByteArray &bytes);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SheetDocumentTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // XDG_STATE_HOME points inside that directory, so autosaves land under "state/melvora" there
    // and never touch the user's own state.
    qputenv("XDG_STATE_HOME", m_dir->filePath(u"state"_s).toUtf8());
}

void SheetDocumentTest::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void SheetDocumentTest::readsSheetsAndChordProSongs()
{
    const QString sheet = m_dir->filePath(u"canto.txt"_s);
    // The byte \xe9 is not valid UTF-8 on its own, so the reader falls back to Cp1252 and notes
    // the CRLF line ends. It hands back the lines as UTF-8 without their breaks.
    writeFile(sheet, "Do  Sol\r\nPerch\xe9\r\n");
    Result<SheetDocument::Loaded> read = SheetDocument::read(sheet);
    QVERIFY(read);
    QCOMPARE(read->lines, (Lines{"Do  Sol", "Perch\xc3\xa9"}));
    QCOMPARE(read->format.encoding, TextEncoding::Cp1252);
    QCOMPARE(read->format.lineEnd, LineEnd::CrLf);
    QCOMPARE(read->filePath, sheet);
    // A plain sheet sets filePath and leaves chordProPath empty; the ChordPro case below does the
    // opposite.
    QVERIFY(read->chordProPath.isEmpty());

    const QString song = m_dir->filePath(u"canto.cho"_s);
    writeFile(song, "[Re]Andate\n");
    read = SheetDocument::read(song);
    QVERIFY(read);
    // The inline chord in "[Re]Andate" is split out into a chord line above its lyric line.
    QCOMPARE(read->lines, (Lines{"Re", "Andate"}));
    QVERIFY(read->filePath.isEmpty());
    QCOMPARE(read->chordProPath, song);

    const Result<SheetDocument::Loaded> missing = SheetDocument::read(m_dir->filePath(u"no"_s));
    QVERIFY(!missing);
    // A missing file gives a false Result whose error carries the Italian system message.
    QCOMPARE(missing.error().message, "il file o la cartella non esiste");
}

void SheetDocumentTest::followsEditsAndSaves()
{
    // The callable supplies the lines that writeAutosave writes; recovery later returns exactly
    // these lines.
    SheetDocument document([] { return Lines{"Do", "la"}; });
    QSignalSpy state(&document, &SheetDocument::stateChanged);
    document.edited();
    document.edited();
    QVERIFY(document.isModified());
    // Two edits give a single stateChanged, sent when the document first becomes modified.
    QCOMPARE(state.size(), 1);

    // The Loaded given here has only its ChordPro path set; sourcePath falls back to that path,
    // and adopting clears the modified flag.
    document.adopt({{}, {}, QString(), m_dir->filePath(u"canto.cho"_s)}, false);
    QCOMPARE(document.sourcePath(), m_dir->filePath(u"canto.cho"_s));
    QVERIFY(!document.isModified());

    const TextFormat utf8{TextEncoding::Utf8, LineEnd::Lf, false, true};
    // Saving as a plain sheet sets filePath, drops the ChordPro path and records the format used.
    document.saved(m_dir->filePath(u"canto.txt"_s), utf8);
    QCOMPARE(document.filePath(), m_dir->filePath(u"canto.txt"_s));
    QVERIFY(document.chordProPath().isEmpty());
    QCOMPARE(document.format(), utf8);
    // By now stateChanged has fired three times in all, the first of them for the two edits
    // together.
    QCOMPARE(state.size(), 3);
}

// Each window keeps its own autosave; what each wrote comes back once, one sheet per start.
void SheetDocumentTest::autosaveOutlivesTheWindow()
{
    {
        SheetDocument first([] { return Lines{"Do  Sol", "Andate"}; });
        first.startAutosave();
        // The stale file is named like a half-written copy of an autosave.
        const QString stale = m_dir->filePath(u"state/melvora/.foglio-non-salvato.txt.x9Y8z7"_s);
        writeFile(stale, "Do\n");
        SheetDocument second([] { return Lines{"altro"}; });
        second.startAutosave();
        // The other window may be writing it right now.
        QVERIFY(QFile::exists(stale));
        // Two documents running at once get different autosave paths.
        QVERIFY(first.autosavePath() != second.autosavePath());
        first.edited();
        second.edited();
        // Both copies are written before the block ends, and they stay on disk after the documents
        // are destroyed.
        first.writeAutosave();
        second.writeAutosave();
    }
    // A copy half-written when a run was killed goes once a window holds the autosave.
    const QString stale = m_dir->filePath(u"state/melvora/.foglio-non-salvato.txt.a1B2c3"_s);
    writeFile(stale, "Do\n");
    // A start with no document holding the autosave removes the half-written copy.
    SheetDocument next([] { return Lines{}; });
    next.startAutosave();
    QVERIFY(!QFile::exists(stale));
    // The first recovery taken returns the first document's lines and a later start gets the
    // second's, so each copy is offered to only one start.
    const SheetDocument::Recovery recovery = next.takeRecovery();
    QVERIFY(recovery.record);
    QCOMPARE(recovery.record->lines, (Lines{"Do  Sol", "Andate"}));
    QCOMPARE(recovery.fault, SheetDocument::Recovery::Fault::None);
    QVERIFY(!recovery.leftOnClose);
    SheetDocument another([] { return Lines{}; });
    another.startAutosave();
    const SheetDocument::Recovery second = another.takeRecovery();
    QVERIFY(second.record);
    QCOMPARE(second.record->lines, (Lines{"altro"}));
    // Once the autosave is removed, there is nothing left to recover.
    next.removeAutosave();
    QVERIFY(!next.takeRecovery().record);
}

void SheetDocumentTest::unreadableAutosaveKeptAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A readable autosave: a header with format version 1, a "file=" line, an empty line, then the
    // sheet's lines, each ending in "\n". Each row spoils this in one way: a cut header, a missing
    // final break, version 2, a NUL byte or no bytes at all.
    const QByteArray good = "melvora-autosave 1\nfile=\n\nRe\nGloria\n";
    QTest::newRow("cut_header") << good.left(10);
    QTest::newRow("no_final_newline") << good.chopped(1);
    QTest::newRow("unknown_version") << QByteArray(good).replace(" 1\n", " 2\n");
    QTest::newRow("nul_byte") << QByteArray(good).replace("Gloria", QByteArray("Glo\0ria", 7));
    QTest::newRow("empty") << QByteArray();
}

// Never deleted, never written over, never taken for no autosave at all.
void SheetDocumentTest::unreadableAutosaveKeptAside()
{
    QFETCH(QByteArray, bytes);
    SheetDocument document([] { return Lines{"nuovo"}; });
    const QString path = document.autosavePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An earlier ".danneggiato" copy already exists, so the new damaged copy must take the next
    // free name, ".danneggiato-2", and leave the earlier one as it was.
    writeFile(path + u".danneggiato"_s, "earlier");
    writeFile(path, bytes);
    document.startAutosave();
    SheetDocument::Recovery recovery = document.takeRecovery();
    QVERIFY(!recovery.record);
    QCOMPARE(recovery.fault, SheetDocument::Recovery::Fault::Damaged);
    // The damaged bytes are moved aside unchanged, not deleted and not overwritten by a new
    // autosave.
    QVERIFY(recovery.movedAside);
    QCOMPARE(recovery.keptPath, path + u".danneggiato-2"_s);
    QFile kept(recovery.keptPath);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    QFile earlier(path + u".danneggiato"_s);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), "earlier");
    QVERIFY(!QFile::exists(path));
    // Gone from its place, so the next start has nothing more to say.
    QCOMPARE(document.takeRecovery().fault, SheetDocument::Recovery::Fault::None);
}

// The writer stops at the reader's limit: a larger copy would be written but never offered.
void SheetDocumentTest::autosaveNeverLargerThanTheReaderTakes()
{
    // A single line of MaxAutosaveBytes characters; with the header and the final break, the copy
    // would exceed the limit.
    SheetDocument document([] { return Lines{std::string(MaxAutosaveBytes, 'x')}; });
    const QString path = document.autosavePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A copy beyond the limit, as an earlier version wrote it.
    QFile tooLarge(path);
    QVERIFY(tooLarge.open(QIODevice::WriteOnly));
    // One byte over the limit is enough for the copy to be refused as TooLarge and kept aside,
    // with its size unchanged.
    QVERIFY(tooLarge.resize(qint64(MaxAutosaveBytes) + 1));
    tooLarge.close();
    document.startAutosave();
    const SheetDocument::Recovery recovery = document.takeRecovery();
    QCOMPARE(recovery.fault, SheetDocument::Recovery::Fault::TooLarge);
    QCOMPARE(recovery.keptPath, path + u".danneggiato"_s);
    QCOMPARE(QFileInfo(recovery.keptPath).size(), qint64(MaxAutosaveBytes) + 1);

    document.edited();
    document.writeAutosave();
    // The copy would be larger than the reader accepts, so nothing is written; the path is still
    // empty because the oversized copy was moved away at start.
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(SheetDocumentTest)
#include "sheetdocument_test.moc"
