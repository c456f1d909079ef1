// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/hostile/hostilefiles.h"

#include "catalogue/cataloguefile.h"
#include "app/form1.h"
#include "catalogue/ui/form4.h"
#include "widgets/gradbutton.h"
#include "widgets/messages.h"
#include "transpose/operations.h"
#include "widgets/sheeteditor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace melvora;

using namespace Qt::StringLiterals;
using namespace hostile;

namespace {

using Maker = std::function<void(const fs::path &)>;

// Returns a Maker that writes these exact bytes to the path it is given. The string is moved into
// the lambda, so it lives on with the data row until the test function runs it.
Maker bytesFile(std::string bytes)
{
    return [bytes = std::move(bytes)](const fs::path &p) { writeFile(p, bytes); };
}

// Joins `songs` records made by songBytes. Titles and codes are unique, e.g. "Canto 1234" and
// "K1234". Authors repeat every 1000 songs, so song 1234 has "Autore 234".
std::string manySongs(std::size_t songs)
{
    std::string bytes;
    for (std::size_t i = 0; i < songs; ++i) {
        Song s;
        s.title = "Canto " + std::to_string(i);
        s.author = "Autore " + std::to_string(i % 1000);
        s.code = "K" + std::to_string(i);
        bytes += songBytes(s);
    }
    return bytes;
}

// Repeats a 16-character chord pattern with no newline until the line reaches sized(20 * MiB). It
// can overshoot that size by up to 15 characters, and the result is one single line.
std::string longTextLine()
{
    std::string line;
    while (line.size() < sized(20 * MiB))
        line += "Do  Sol La- Fa  ";
    return line;
}

} // namespace

// Registers Maker as a metatype so QTest::addColumn and QFETCH can carry it through the data rows.
Q_DECLARE_METATYPE(Maker)

class HostileWindows : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before each test function, so every function gets a fresh folder, sheet,
    // window and error list.
    void init();
    // Runs after each test function. It tears down in reverse order and checks that the catalogue
    // folder was not changed.
    void cleanup();

    void catalogueWindowOpens_data();
    void catalogueWindowOpens();
    void lookupsOnHostileCatalogues_data();
    void lookupsOnHostileCatalogues();
    void catalogueWithoutReadPermission();
    void binaryCatalogue();
    void sheetCommandsOnLargeSheets_data();
    void sheetCommandsOnLargeSheets();
    void sheetSurvivesCommandsThatDoNotFit();

private:
    void openCatalogue(const Maker &make);

    // Program folder of the window; the catalogue is the file crd.txt inside it.
    std::unique_ptr<TempFolder> m_folder;
    // The sheet the catalogue window copies songs into.
    std::unique_ptr<SheetEditor> m_sheet;
    std::unique_ptr<TForm4> m_form;
    // Folder contents taken after the catalogue was made; it stays empty until openCatalogue runs.
    Snapshot m_before;
    // First line of every message the window reported, in order.
    QStringList m_errors;
};

void HostileWindows::init()
{
    m_folder = std::make_unique<TempFolder>();
    m_sheet = std::make_unique<SheetEditor>();
    // The window keeps a raw pointer to m_sheet, so cleanup must destroy the form before the
    // sheet.
    m_form = std::make_unique<TForm4>(m_sheet.get());
    m_form->setProgramFolder(QString::fromStdString(m_folder->path().string()));
    // Refuses every media file, so no lookup in these tests opens anything outside the window.
    m_form->setMediaOpener([](const QString &) { return false; });
    m_errors.clear();
    // Any message that is not an error fails the test. Errors are only recorded, and each function
    // compares them against what it expects.
    setMessageSink([this](MessageKind kind, const QString &text) {
        QVERIFY(kind == MessageKind::Error);
        // The message as the scan gave it; the file and place lines after it are the catalogue
        // window's own tests' concern.
        m_errors.append(text.section(QLatin1Char('\n'), 0, 0));
    });
}

void HostileWindows::cleanup()
{
    // Detached first, so nothing reported while the windows are destroyed lands in m_errors.
    setMessageSink({});
    m_form.reset();
    m_sheet.reset();
    // Whatever the window read, it left the catalogue and its folder as they were.
    if (m_folder && !m_before.empty())
        QVERIFY(snapshot(m_folder->path()) == m_before);
    // Cleared here so a following test that never opens a catalogue skips the comparison above.
    m_before.clear();
    m_folder.reset();
}

void HostileWindows::openCatalogue(const Maker &make)
{
    // The snapshot comes after the file is made and before the window shows. Anything the window
    // writes while reading therefore shows up as a difference in cleanup.
    make(m_folder->path() / "crd.txt");
    m_before = snapshot(m_folder->path());
    m_form->show();
    // The checks after this read the lists at once, so they rely on the catalogue being read by
    // the time the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void HostileWindows::catalogueWindowOpens_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<int>("titles");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("errors");

    // Each default record adds 1, 2, 3, 1 and 4 to the five totals in the caption, as the BOM row
    // shows for one song. With n songs the caption reads "n canti - 2n midi - 3n karaoke - n
    // spartiti - 4n mp3".
    const std::size_t songs = sized(100000);
    QTest::newRow("100,000 songs")
        << bytesFile(manySongs(songs)) << int(songs)
        << QString::number(songs) + u" canti - "_s + QString::number(2 * songs) + u" midi - "_s +
               QString::number(3 * songs) + u" karaoke - "_s + QString::number(songs) +
               u" spartiti - "_s + QString::number(4 * songs) + u" mp3"_s
        << QStringList();
    // Expects the same totals as one plain record, so the byte order mark must not turn into text
    // of the first field.
    QTest::newRow("UTF-8 with a byte order mark")
        << bytesFile("\xEF\xBB\xBF" + songBytes(Song{})) << 1
        << u"1 canti - 2 midi - 3 karaoke - 1 spartiti - 4 mp3"_s << QStringList();
    Song nul;
    // The explicit length keeps the bytes after the NUL, which a plain literal would cut off. The
    // expected message keeps the NUL inside the quoted value.
    nul.counts[1] = std::string("Midi: 3\0.", 9);
    QTest::newRow("NUL byte in a count: the whole text in the message")
        << bytesFile(songBytes(nul)) << 1 << CatalogueWindowCaption
        << QStringList{u"'3"_s + QChar(0) + u"' is not a valid integer value."_s};
    Song cut;
    // A 0x1A byte inside the author field. The row expects only one title to be listed and a count
    // to be read as empty text.
    cut.author = "Autrice\x1a del resto";
    QTest::newRow("Ctrl+Z in mid-record")
        << bytesFile(songBytes(cut) + songBytes(Song{})) << 1 << CatalogueWindowCaption
        << QStringList{u"'' is not a valid integer value."_s};
    QTest::newRow("folder named crd.txt")
        << Maker([](const fs::path &p) { fs::create_directory(p); }) << 0 << CatalogueWindowCaption
        << QStringList{u"Is a directory."_s};
    // Reading /proc/self/mem from its start fails, which gives the I/O error the row expects.
    QTest::newRow("file that cannot be read")
        << Maker([](const fs::path &p) { fs::create_symlink("/proc/self/mem", p); }) << 0
        << CatalogueWindowCaption << QStringList{u"Input/output error."_s};
    // Each of these kept the window waiting, or filling the memory, for ever.
    QTest::newRow("line that never ends")
        << bytesFile(songBytes(Song{}) + std::string(maxCatalogueLineBytes + 1, 'x')) << 0
        << CatalogueWindowCaption << QStringList{u"Riga troppo lunga alla riga 22 di crd.txt."_s};
    // Opening a FIFO with no writer for reading would block. The row expects the window to report
    // it as a pipe instead.
    QTest::newRow("FIFO without a writer") << Maker(makeFifo) << 0 << CatalogueWindowCaption
                                           << QStringList{u"crd.txt non è un file ma una pipe."_s};
    QTest::newRow("link to an endless device")
        << Maker([](const fs::path &p) { fs::create_symlink("/dev/zero", p); }) << 0
        << CatalogueWindowCaption << QStringList{u"crd.txt non è un file ma un dispositivo."_s};
    // The socket is bound only while the lambda runs; the row expects the path left behind to be
    // reported as a socket.
    QTest::newRow("socket") << Maker([](const fs::path &p) { const BoundSocket socket(p); }) << 0
                            << CatalogueWindowCaption
                            << QStringList{u"crd.txt non è un file ma un socket."_s};
}

void HostileWindows::catalogueWindowOpens()
{
    QFETCH(Maker, make);
    QFETCH(int, titles);
    QFETCH(QString, caption);
    QFETCH(QStringList, errors);

    openCatalogue(make);
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->Titolo->count(), titles);
    QCOMPARE(m_form->Codice_Canto->count(), titles);
    QCOMPARE(m_form->windowTitle(), caption);
    QCOMPARE(m_errors, errors);
    // A hostile catalogue must not leave the window broken, so it is given a valid catalogue and
    // made to read again.
    if (!errors.isEmpty()) {
        // Still usable: the next reading works once the file is a catalogue again.
        m_errors.clear();
        // Removed first because the path may be a directory, FIFO, socket or symlink. fs::remove
        // deletes the link itself rather than writing through it to a device.
        fs::remove(m_folder->path() / "crd.txt");
        writeFile(m_folder->path() / "crd.txt", songBytes(Song{}));
        // Retaken so that cleanup compares against the replacement file, not the hostile one.
        m_before = snapshot(m_folder->path());
        m_form->Button3Click();
        // One record means one code. This proves the second reading did not keep anything from the
        // failed one.
        QCOMPARE(m_form->Codice_Canto->count(), 1);
        QCOMPARE(m_errors, QStringList());
    }
}

void HostileWindows::lookupsOnHostileCatalogues_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("textLines");

    Song inText;
    inText.title = "Lunga";
    inText.code = "L1";
    inText.text = longTextLine() + "\nla la\n";
    // The entry is shown as "title [author]". The trailing newline adds no line, so the text has
    // the long line plus "la la".
    QTest::newRow("20 MB chord line in a song")
        << bytesFile(songBytes(inText)) << u"Lunga [Autore]"_s << u"L1"_s << 2;
    Song longTitle;
    longTitle.title = std::string(sized(20 * MiB), 'T');
    longTitle.code = "T1";
    QTest::newRow("20 MB title") << bytesFile(songBytes(longTitle))
                                 << QString(qsizetype(sized(20 * MiB)), u'T') + u" [Autore]"_s
                                 << u"T1"_s << 2;
    Song invalid;
    invalid.title = "Perch\xe9 \xff";
    invalid.author = "\xc3";
    invalid.code = "\xed\xa0\x80";
    // The expected strings show that invalid UTF-8 makes the record read as cp1252 rather than be
    // dropped.
    QTest::newRow("invalid UTF-8, read as cp1252")
        << bytesFile(songBytes(invalid)) << u"Perché ÿ [Ã]"_s << u"í\u00a0\u20ac"_s << 2;
    Song nul;
    nul.title = std::string("Ave\0Maria", 9);
    // Both lengths are explicit so the NUL bytes reach the file.
    nul.code = std::string("N\0", 2);
    QTest::newRow("NUL bytes in title and code")
        << bytesFile(songBytes(nul)) << u"Ave"_s + QChar(0) + u"Maria [Autore]"_s
        << u"N"_s + QChar(0) << 2;
    const std::string whole = songBytes(Song{});
    // Cut five bytes into the chord line "Re      La", so the record ends mid-line and only that
    // partial line is expected as text.
    QTest::newRow("record cut off in its text")
        << bytesFile(whole.substr(0, whole.find("Re      La") + 5)) << u"Canto [Autore]"_s
        << u"C1"_s << 1;
}

void HostileWindows::lookupsOnHostileCatalogues()
{
    QFETCH(Maker, make);
    QFETCH(QString, entry);
    QFETCH(QString, code);
    QFETCH(int, textLines);

    openCatalogue(make);
    QCOMPARE(m_errors, QStringList());
    // Matched exactly and case-sensitively, so the entry found is the one the row built and not
    // one that only contains it.
    const int title = m_form->Titolo->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(title >= 0, qPrintable(entry));
    m_form->Titolo->setCurrentIndex(title);
    // The change handler is called directly after setting the index. The second half does the same
    // from the code side and expects both lists to stay in step.
    m_form->TitoloChange();
    QCOMPARE(m_form->Codice_Canto->currentText(), code);
    QCOMPARE(m_form->Testo->lineCount(), textLines);
    // Drawn as the user would see it: laying out a long line must not hang the window.
    QVERIFY(!m_form->grab().isNull());

    m_form->Codice_Canto->setCurrentIndex(
        m_form->Codice_Canto->findText(code, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_form->Codice_CantoChange();
    QVERIFY(m_form->Titolo->currentText() == entry);
    QCOMPARE(m_form->Testo->lineCount(), textLines);

    // The song goes into the sheet whole, after the heading.
    const QStringList text = m_form->Testo->lines();
    m_form->CopiaClick();
    const QStringList sheet = m_sheet->lines();
    // The copied song follows a four-line heading, so the sheet has 4 + textLines lines and its
    // tail must equal the shown text.
    QCOMPARE(sheet.size(), 4 + textLines);
    QVERIFY(sheet.mid(4) == text);
    QCOMPARE(m_errors, QStringList());
}

void HostileWindows::catalogueWithoutReadPermission()
{
    const fs::path path = m_folder->path() / "crd.txt";
    writeFile(path, songBytes(Song{}));
    fs::permissions(path, fs::perms::none);
    // Mode 000 does not stop root from reading, so the test skips rather than expect a permission
    // error.
    if (readableDespiteMode(path))
        QSKIP("mode 000 does not stop this user (root) from reading; the row 'file that cannot "
              "be read' covers a catalogue that cannot be read");
    // The file is already made with mode 000, so the maker does nothing and only the snapshot and
    // showing remain.
    openCatalogue([](const fs::path &) {});
    QCOMPARE(m_errors, QStringList{u"Permission denied."_s});
    QCOMPARE(m_form->Titolo->count(), 0);
}

// Noise with record markers in it: whatever the lists hold, every pick ends and the only
// message is a count that is not a number.
void HostileWindows::binaryCatalogue()
{
    // Replaces 0x1A because that byte alters how the rest of a record is read, as the Ctrl+Z row
    // shows.
    std::string noise = randomBytes(sized(2 * MiB), 17);
    std::replace(noise.begin(), noise.end(), '\x1a', ' ');
    // Writes a "-Titolo" marker every 2053 bytes, so the noise parses into many records. The loop
    // stops before a marker would run past the end.
    for (std::size_t at = 0; at + 9 < noise.size(); at += 2053)
        noise.replace(at, 9, "\n-Titolo\n");
    openCatalogue(bytesFile(noise));
    QVERIFY(m_form->isVisible());
    QVERIFY(m_form->Titolo->count() > 10);
    for (int i = 0; i < 20; ++i) {
        // Spreads the 20 picks over each list; for example, with 1000 titles it picks 0, 50, 100
        // and so on up to 950.
        m_form->Titolo->setCurrentIndex(i * m_form->Titolo->count() / 20);
        m_form->TitoloChange();
        m_form->Codice_Canto->setCurrentIndex(i * m_form->Codice_Canto->count() / 20);
        m_form->Codice_CantoChange();
    }
    QVERIFY(!m_form->grab().isNull());
    // At most one message, because the checks below allow only the one for a count that is not an
    // integer.
    QVERIFY(m_errors.size() <= 1);
    for (const QString &error : m_errors)
        QVERIFY2(error.endsWith(u"' is not a valid integer value."_s), qPrintable(error));
}

void HostileWindows::sheetCommandsOnLargeSheets_data()
{
    QTest::addColumn<QString>("text");

    QString sheet;
    while (sheet.size() < qsizetype(sized(5 * MiB)))
        sheet += u"Re   La  Si-  Sol7+\nScende la sera, perché\nDo#m\tFa#  YY\n\ttesto\n"_s;
    QTest::newRow("pasted 5 MB sheet") << sheet;
    QString chords;
    while (chords.size() < qsizetype(sized(MiB)))
        chords += u"Do  Re- Mi7 Fa#m Sol La/Do# "_s;
    QTest::newRow("1 MB chord line") << chords + u"\ntesto\n"_s;
    // Also alternates chord and lyric lines, so the odd-index check below holds for this row too.
    QTest::newRow("NUL and replacement characters")
        << u"Do"_s + QChar(0) + u"Re\n"_s + QChar(0) + u"la\nMi\uFFFD\n\uFFFD\n"_s;
}

// The window gives the engine's result, lyric lines unchanged.
void HostileWindows::sheetCommandsOnLargeSheets()
{
    QFETCH(QString, text);

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::clipboard()->setText(text);
    // Pastes the clipboard text into the sheet.
    form.Copiadallamemoria1Click();
    const Lines before = form.sheetLines();
    QVERIFY(!before.empty());
    QTest::mouseClick(form.GradButton1, Qt::LeftButton);
    Lines expected = before;
    // The expected result is the transpose engine run on the same lines, so the window must add
    // nothing of its own.
    runPass(expected, ChordOperation::SemitoneUp);
    QVERIFY(!form.grab().isNull());
    const Lines after = form.sheetLines();
    QCOMPARE(after.size(), expected.size());
    QVERIFY(after == expected);
    // Lyric lines sit at the odd indexes in every row above and must come through unchanged.
    for (std::size_t i = 1; i < after.size(); i += 2)
        QVERIFY(after[i] == before[i]);
    QCOMPARE(m_errors, QStringList());
}

namespace {

// The address space the process has mapped now.
rlim_t mappedBytes()
{
    // The first field of statm is the total mapped size in pages. If the file cannot be read,
    // pages stays 0.
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * rlim_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

// Under an address-space limit a command that needs more memory leaves the sheet as it was,
// says so, and the window goes on working once memory is there again.
void HostileWindows::sheetSurvivesCommandsThatDoNotFit()
{
#ifdef MELVORA_HOSTILE_SANITIZED
    QSKIP("the sanitizers cannot run under an address-space limit");
#endif
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString text;
    // Large enough that one more copy of the sheet cannot fit in the 4 MiB of room allowed below.
    while (text.size() < qsizetype(24 * MiB))
        text += u"Re   La  Si-  Sol7+  Do#m\nScende la sera, perch\u00e9 la luce va\n"_s;
    QApplication::clipboard()->setText(text);
    form.Copiadallamemoria1Click();
    const Lines before = form.sheetLines();
    QVERIFY(before.size() > 1000);
    // Twice the text, so pasting under the limit needs more memory than is left. The local copy is
    // cleared so it does not take up that room.
    QApplication::clipboard()->setText(text + text);
    text.clear();

    const auto underLimit = [](const std::function<void()> &command) {
        // Space freed by earlier tests stays mapped and could hold what a chord command keeps for
        // undo: take it first, so the limit below is all the room there is.
        std::vector<std::unique_ptr<char[]>> ballast;
        const rlim_t mapped = mappedBytes();
        // Allocates 1 MiB blocks until the mapped size grows, which uses up freed space already
        // mapped. The blocks are released when the lambda returns, after the limit is lifted.
        while (mappedBytes() == mapped)
            ballast.push_back(std::make_unique_for_overwrite<char[]>(MiB));
        rlimit old{};
        ::getrlimit(RLIMIT_AS, &old);
        // Room for the small things a click needs, not for another copy of the sheet.
        rlimit tight = old;
        // Caps the address space at what is mapped now plus 4 MiB.
        tight.rlim_cur = mappedBytes() + 4 * MiB;
        ::setrlimit(RLIMIT_AS, &tight);
        command();
        ::setrlimit(RLIMIT_AS, &old);
    };
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"+ 1 SEMITONO", [&] { QTest::mouseClick(form.GradButton1, Qt::LeftButton); }},
        {"+ 1 TONO", [&] { QTest::mouseClick(form.GradButton19, Qt::LeftButton); }},
        {"Copia dalla memoria", [&] { form.Copiadallamemoria1Click(); }},
    };
    // Each command must leave the sheet exactly as it was and give exactly one out-of-memory
    // message.
    for (const auto &[name, command] : commands) {
        m_errors.clear();
        underLimit(command);
        QVERIFY2(form.sheetLines() == before, name);
        QCOMPARE(m_errors,
                 QStringList{
                     u"Memoria insufficiente per questo comando: il testo è rimasto com'era."_s});
    }
    m_errors.clear();
    // With the limit gone, the same semitone command must now work and match the engine's result.
    QTest::mouseClick(form.GradButton1, Qt::LeftButton);
    Lines expected = before;
    runPass(expected, ChordOperation::SemitoneUp);
    QVERIFY(form.sheetLines() == expected);
    QCOMPARE(m_errors, QStringList());
}

// Creates the application and runs each private slot as a test, calling init and cleanup around
// each one.
QTEST_MAIN(HostileWindows)
#include "hostile_ui_test.moc"
