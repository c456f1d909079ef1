// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/hostile/hostilefiles.h"

#include "catalogue/cataloguefile.h"
#include "tests/support/resultof.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace melvora;
using namespace melvora::testsupport;

using namespace hostile;

namespace {

using Lines = std::vector<std::string>;

// A file named crd.txt in a folder of its own; at the end the file and the folder must be as
// they were.
class HostileCatalogue : public ::testing::Test {
protected:
    void write(std::string_view bytes)
    {
        writeFile(m_path, bytes);
        m_bytes = bytes;
    }

    void TearDown() override
    {
        if (fs::is_regular_file(m_path)) {
            EXPECT_TRUE(readFile(m_path) == m_bytes) << "the catalogue was changed";
        }
        EXPECT_EQ(snapshot(m_folder.path()), m_before) << "something beside it changed";
    }

    // Every scan and lookup once: none may fail but the count scan on an invalid count.
    void scanEverything(const Lines &keys)
    {
        const ListScanResult lists = valueOf(listScan(m_path));
        EXPECT_EQ(lists.titleEntries.size(), lists.codes.size());
        if (const Result<CountTotals> totals = countScan(m_path); !totals) {
            EXPECT_EQ(totals.error().kind, ErrorKind::Malformed);
            EXPECT_TRUE(totals.error().message.ends_with("' is not a valid integer value"))
                << totals.error().message;
        }
        for (const std::string &key : keys) {
            valueOf(titleLookup(m_path, key));
            valueOf(codeLookup(m_path, key));
            valueOf(listScanByAuthor(m_path, key));
        }
    }

    void takeSnapshot() { m_before = snapshot(m_folder.path()); }

    TempFolder m_folder;
    std::string m_path = m_folder.file("crd.txt");
    std::string m_bytes;
    Snapshot m_before;
};

TEST_F(HostileCatalogue, HundredThousandSongs)
{
    const std::size_t songs = sized(100000);
    std::string bytes = "Catalogo grande\n\n";
    CountTotals expected;
    for (std::size_t i = 0; i < songs; ++i) {
        Song s;
        s.title = "Canto " + std::to_string(i);
        // Every author twice, the second time in capitals: one entry each.
        s.author = (i < songs / 2 ? "Autore " : "AUTORE ") + std::to_string(i % (songs / 2));
        s.code = "K" + std::to_string(i);
        const int counts[4] = {int(i % 3), int(i % 5), int(i % 7), int(i % 2)};
        s.counts[0] = "Spartiti: " + std::to_string(counts[0]) + ".";
        s.counts[1] = "Midi: " + std::to_string(counts[1]) + ".";
        s.counts[2] = "Karaoke: " + std::to_string(counts[2]) + ".";
        s.counts[3] = "Mp3: " + std::to_string(counts[3]) + ".";
        expected.scores += counts[0];
        expected.midi += counts[1];
        expected.karaoke += counts[2];
        expected.mp3 += counts[3];
        s.text = "Re  La\n" + s.title + "\n";
        bytes += songBytes(s);
    }
    write(bytes);
    takeSnapshot();

    const ListScanResult lists = valueOf(listScan(m_path));
    ASSERT_EQ(lists.titleEntries.size(), songs);
    ASSERT_EQ(lists.codes.size(), songs);
    ASSERT_EQ(lists.authors.size(), songs / 2);
    for (std::size_t i = 0; i < songs; ++i) {
        const std::string author =
            (i < songs / 2 ? "Autore " : "AUTORE ") + std::to_string(i % (songs / 2));
        ASSERT_EQ(lists.titleEntries[i], "Canto " + std::to_string(i) + " [" + author + "]");
        ASSERT_EQ(lists.codes[i], "K" + std::to_string(i));
    }
    EXPECT_EQ(lists.authors.back(), "Autore " + std::to_string(songs / 2 - 1));
    EXPECT_EQ(valueOf(countScan(m_path)), expected);
    const std::string last = std::to_string(songs - 1);
    const SongView byTitle = valueOf(titleLookup(m_path, "Canto " + last));
    EXPECT_EQ(byTitle.matches, 1);
    EXPECT_EQ(byTitle.code, "K" + last);
    EXPECT_EQ(byTitle.text, (Lines{"Re  La", "Canto " + last}));
    const SongView byCode = valueOf(codeLookup(m_path, "K" + last));
    EXPECT_EQ(byCode.title, "Canto " + last);
    EXPECT_EQ(byCode.use, "011");
    EXPECT_EQ(valueOf(listScanByAuthor(m_path, "AUTORE 7")).codes,
              Lines{"K" + std::to_string(songs / 2 + 7)});
}

TEST_F(HostileCatalogue, TwentyMegabyteLines)
{
    const std::size_t size = sized(20 * MiB);
    const std::string chords = [&] {
        std::string line;
        while (line.size() < size)
            line += "Do  Sol La- Fa  ";
        return line;
    }();
    const std::string title(size, 'T');
    const std::string digits(size, '7');

    Song inText;
    inText.code = "TESTO";
    inText.text = chords + "\nla la\n";
    Song longTitle;
    longTitle.title = title;
    longTitle.code = "TITOLO";
    Song longCount;
    longCount.code = "CONTO";
    longCount.counts[1] = "Midi: " + digits + ".";
    // A long line between records, where the scans skip.
    write(songBytes(inText) + chords + "\n" + songBytes(longTitle) + songBytes(longCount));
    takeSnapshot();

    const ListScanResult lists = valueOf(listScan(m_path));
    ASSERT_EQ(lists.codes, (Lines{"TESTO", "TITOLO", "CONTO"}));
    EXPECT_TRUE(lists.titleEntries[1] == title + " [Autore]");
    EXPECT_TRUE(titleKey(lists.titleEntries[1]) == title);

    const SongView song = valueOf(codeLookup(m_path, "TESTO"));
    ASSERT_EQ(song.text.size(), 2u);
    EXPECT_TRUE(song.text[0] == chords);
    EXPECT_EQ(valueOf(titleLookup(m_path, title)).code, "TITOLO");
    // The count is read from the first 255 characters only, and the message quotes just those.
    EXPECT_EQ(errorOf(countScan(m_path)),
              "'" + std::string(255, '7') + "' is not a valid integer value");
}

TEST_F(HostileCatalogue, NulBytes)
{
    using namespace std::string_literals;
    Song s;
    s.title = "Ave\0Maria"s;
    s.author = "\0"s;
    s.code = "N\0"s;
    s.text = "Do\0Re\n\0\0\n"s;
    Song bad;
    bad.code = "B";
    bad.counts[1] = "Midi: 3\0."s;
    write("\0\0\0\n"s + songBytes(s) + songBytes(bad));
    takeSnapshot();

    const ListScanResult lists = valueOf(listScan(m_path));
    EXPECT_EQ(lists.titleEntries, (Lines{"Ave\0Maria [\0]"s, "Canto [Autore]"}));
    EXPECT_EQ(lists.authors, (Lines{"\0"s, "Autore"}));
    EXPECT_EQ(lists.codes, (Lines{"N\0"s, "B"}));
    EXPECT_EQ(valueOf(titleLookup(m_path, "Ave\0Maria"s)).text, (Lines{"Do\0Re"s, "\0\0"s}));
    EXPECT_EQ(valueOf(codeLookup(m_path, "N\0"s)).title, "Ave\0Maria"s);
    EXPECT_EQ(valueOf(codeLookup(m_path, "N"s)).matches, 0);
    // The whole text stands in the message, also what follows the NUL.
    EXPECT_EQ(errorOf(countScan(m_path)), "'3\0' is not a valid integer value"s);
}

TEST_F(HostileCatalogue, InvalidUtf8)
{
    struct Case {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        {"lone_continuation", "\x80\xbf"},      {"cut_sequence", "Perch\xc3"},
        {"overlong_slash", "\xc0\xaf"},         {"surrogate", "\xed\xa0\x80"},
        {"beyond_unicode", "\xf4\x90\x80\x80"}, {"ff_fe", "\xff\xfe"},
    };
    std::string bytes;
    for (const Case &c : cases) {
        Song s;
        s.title = c.bytes;
        s.author = c.bytes;
        s.code = c.name;
        s.text = "Do\n" + c.bytes + "\n";
        bytes += songBytes(s);
    }
    // The same name in UTF-8 capitals and in cp1252 lower case: one author.
    Song upper, lower;
    upper.author = "P\xc3\x89REZ";
    upper.code = "U";
    lower.author = "p\xe9rez";
    lower.code = "L";
    write(bytes + songBytes(upper) + songBytes(lower));
    takeSnapshot();

    const ListScanResult lists = valueOf(listScan(m_path));
    ASSERT_EQ(lists.codes.size(), std::size(cases) + 2);
    EXPECT_EQ(lists.authors.back(), "P\xc3\x89REZ");
    EXPECT_EQ(lists.authors.size(), std::size(cases) + 1);
    for (const Case &c : cases) {
        const SongView view = valueOf(titleLookup(m_path, c.bytes));
        EXPECT_EQ(view.code, c.name) << c.name;
        EXPECT_EQ(view.text, (Lines{"Do", c.bytes})) << c.name;
        EXPECT_EQ(valueOf(listScanByAuthor(m_path, c.bytes)).codes, Lines{c.name}) << c.name;
    }
    EXPECT_EQ(valueOf(listScanByAuthor(m_path, "p\xe9rez")).codes, Lines{"L"});
}

// Saved as UTF-8 by a Windows editor: the mark before the first line hides no record.
TEST_F(HostileCatalogue, Utf8ByteOrderMark)
{
    const std::string bom = "\xEF\xBB\xBF";
    Song s;
    s.title = "Perch\xC3\xA9 tu sei con me";
    std::string crlf = songBytes(s);
    for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2))
        crlf.insert(at, "\r");
    for (const std::string &bytes : {bom + songBytes(s), bom + crlf}) {
        write(bytes);
        takeSnapshot();
        EXPECT_EQ(valueOf(listScan(m_path)).titleEntries, Lines{s.title + " [Autore]"});
        EXPECT_EQ(valueOf(countScan(m_path)), (CountTotals{1, 2, 3, 4}));
        EXPECT_EQ(valueOf(codeLookup(m_path, "C1")).title, s.title);
    }
    // Only at the start: further on the same bytes are text.
    write(songBytes(s) + bom + songBytes(Song{}));
    takeSnapshot();
    EXPECT_EQ(valueOf(listScan(m_path)).codes, Lines{"C1"});
}

TEST_F(HostileCatalogue, BinaryFiles)
{
    // Noise, noise cut by markers, and a real program: the scans end, whatever they find.
    std::string noise = randomBytes(sized(4 * MiB), 11);
    // Without Ctrl+Z, which would end the file within its first few hundred bytes.
    std::string marked = noise;
    std::replace(marked.begin(), marked.end(), '\x1a', ' ');
    for (std::size_t at = 0; at + 9 < marked.size(); at += 4099)
        marked.replace(at, 9, "\n-Titolo\n");
    for (std::size_t at = 2000; at + 7 < marked.size(); at += 8191)
        marked.replace(at, 7, "\n:Canti");
    const std::string program = readFile("/proc/self/exe");
    ASSERT_FALSE(program.empty());

    const std::string *files[] = {&noise, &marked, &program};
    for (const std::string *bytes : files) {
        write(*bytes);
        takeSnapshot();
        const ListScanResult lists = valueOf(listScan(m_path));
        if (bytes == &marked) {
            EXPECT_GT(lists.codes.size(), 100u) << "the markers open records";
        }
        Lines keys{"", "-Titolo", ":Canti"};
        if (!lists.codes.empty())
            keys.insert(keys.end(), {lists.codes.back(), titleKey(lists.titleEntries.back())});
        scanEverything(keys);
    }
}

TEST_F(HostileCatalogue, CtrlZInMidRecord)
{
    Song cut, after;
    cut.title = "Prima";
    cut.author = "Autrice\x1a del resto";
    cut.code = "P1";
    after.title = "Dopo";
    after.code = "D1";
    write(songBytes(cut) + songBytes(after));
    takeSnapshot();

    // Nothing after the Ctrl+Z is read: the record ends there and the lines it lacks are empty.
    EXPECT_EQ(valueOf(listScan(m_path)), (ListScanResult{{"Prima [Autrice]"}, {"Autrice"}, {""}}));
    EXPECT_EQ(errorOf(countScan(m_path)), "'' is not a valid integer value");
    EXPECT_EQ(valueOf(codeLookup(m_path, "D1")).matches, 0);
    EXPECT_EQ(valueOf(titleLookup(m_path, "Dopo")).matches, 0);
    const SongView view = valueOf(titleLookup(m_path, "Prima"));
    EXPECT_EQ(view.author, "Autrice");
    EXPECT_TRUE(view.text.empty());
}

TEST_F(HostileCatalogue, RecordCutOffInMidLine)
{
    const std::string whole = songBytes(Song{});
    for (const std::string_view inside : {"Midi: 2", "Re      La", "-Us"}) {
        const std::string bytes = whole.substr(0, whole.find(inside) + inside.size());
        write(bytes);
        takeSnapshot();
        scanEverything({"Canto", "C1", ""});
        const SongView view = valueOf(codeLookup(m_path, "C1"));
        EXPECT_EQ(view.matches, 1) << inside;
        EXPECT_EQ(view.title, "Canto") << inside;
    }
    // Cut inside the MIDI count: "2" is still a valid count, the karaoke line is missing.
    write(whole.substr(0, whole.find("Midi: 2") + 7));
    takeSnapshot();
    EXPECT_EQ(errorOf(countScan(m_path)), "'' is not a valid integer value");
    // Cut in the song text: the part that is there comes back.
    write(whole.substr(0, whole.find("Re      La") + 5));
    takeSnapshot();
    EXPECT_EQ(valueOf(titleLookup(m_path, "Canto")).text, Lines{"Re   "});
    EXPECT_EQ(valueOf(countScan(m_path)), (CountTotals{1, 2, 3, 4}));
}

// Each scan stops at the opening with the system's reason, and nothing is made in its place.
TEST_F(HostileCatalogue, UnreadableCatalogues)
{
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> make;
        std::string message;
    };
    const Case cases[] = {
        {"folder", [](const fs::path &p) { fs::create_directory(p); }, "Is a directory"},
        {"link_to_itself", [](const fs::path &p) { fs::create_symlink(p.filename(), p); },
         "Too many levels of symbolic links"},
        {"dangling_link", [](const fs::path &p) { fs::create_symlink("nowhere.txt", p); },
         "File not found"},
        // Opens, but the first read fails: a read error even for root.
        {"read_error", [](const fs::path &p) { fs::create_symlink("/proc/self/mem", p); },
         "Input/output error"},
    };
    for (const Case &c : cases) {
        TempFolder folder;
        const fs::path path = folder.path() / "crd.txt";
        c.make(path);
        const Snapshot before = snapshot(folder.path());
        const std::string file = path.string();
        EXPECT_EQ(errorOf(listScan(file)), c.message) << c.name;
        if (const Result<ListScanResult> lists = listScan(file); !lists) {
            EXPECT_EQ(lists.error().kind, ErrorKind::System) << c.name;
            EXPECT_NE(lists.error().systemError, 0) << c.name;
        }
        EXPECT_EQ(errorOf(countScan(file)), c.message) << c.name;
        EXPECT_EQ(errorOf(titleLookup(file, "Canto")), c.message) << c.name;
        EXPECT_EQ(errorOf(codeLookup(file, "C1")), c.message) << c.name;
        EXPECT_EQ(errorOf(listScanByAuthor(file, "Autore")), c.message) << c.name;
        EXPECT_EQ(snapshot(folder.path()), before) << c.name;
    }
    takeSnapshot();
}

TEST_F(HostileCatalogue, FileWithoutReadPermission)
{
    write(songBytes(Song{}));
    fs::permissions(m_path, fs::perms::none);
    takeSnapshot();
    if (readableDespiteMode(m_path)) {
        fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write);
        takeSnapshot();
        GTEST_SKIP() << "mode 000 does not stop this user (root) from reading; the read error "
                        "case covers a file that cannot be read";
    }
    EXPECT_EQ(errorOf(listScan(m_path)), "Permission denied");
    EXPECT_EQ(errorOf(codeLookup(m_path, "C1")), "Permission denied");
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write);
    takeSnapshot();
}

// A line without an end, as a file with no break or a link to an endless device gives: every
// scan stops at the limit with the line's number, instead of taking all the memory.
TEST_F(HostileCatalogue, LineThatNeverEnds)
{
    const std::string head = songBytes(Song{}) + "-Titolo\n";
    const std::string atLimit(maxCatalogueLineBytes, 'x');
    // A line of exactly the limit still reads.
    write(head + atLimit + "\n-Autore\nChi\n-Codice\nK9\n");
    takeSnapshot();
    EXPECT_EQ(valueOf(listScan(m_path)).codes, (Lines{"C1", "K9"}));

    const std::string message = "Riga troppo lunga alla riga 23 di crd.txt";
    for (const std::string &tail : {atLimit + "y", atLimit + "\r\ry", atLimit + atLimit}) {
        write(head + tail);
        takeSnapshot();
        EXPECT_EQ(errorOf(listScan(m_path)), message);
        EXPECT_EQ(errorOf(countScan(m_path)), message);
        EXPECT_EQ(errorOf(titleLookup(m_path, "Nessuno")), message);
        EXPECT_EQ(errorOf(codeLookup(m_path, "K9")), message);
        EXPECT_EQ(errorOf(listScanByAuthor(m_path, "Chi")), message);
        const Result<ListScanResult> lists = listScan(m_path);
        ASSERT_FALSE(lists);
        EXPECT_EQ(lists.error().kind, ErrorKind::TooLarge);
        EXPECT_EQ(lists.error().place, m_path + ":23");
    }
}

// A FIFO, a device or a socket could block the window or never end: none is opened (melvora-cli
// hands such an input over as a copy, tests/hostile/sheet_hostile_test.cpp).
TEST_F(HostileCatalogue, SpecialFiles)
{
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> make;
        std::string message;
    };
    const std::string device = "crd.txt non è un file ma un dispositivo";
    const Case cases[] = {
        {"fifo", makeFifo, "crd.txt non è un file ma una pipe"},
        {"endless_device", [](const fs::path &p) { fs::create_symlink("/dev/zero", p); }, device},
        {"terminal", [](const fs::path &p) { fs::create_symlink("/dev/tty", p); }, device},
        {"socket", [](const fs::path &p) { const BoundSocket socket(p); },
         "crd.txt non è un file ma un socket"},
    };
    for (const Case &c : cases) {
        TempFolder folder;
        const fs::path path = folder.path() / "crd.txt";
        c.make(path);
        const std::string file = path.string();
        {
            // A writer that would let a reader of the FIFO go on.
            std::unique_ptr<FifoWriter> writer;
            if (fs::is_fifo(path))
                writer = std::make_unique<FifoWriter>(path, songBytes(Song{}));
            EXPECT_EQ(errorOf(listScan(file)), c.message) << c.name;
            EXPECT_EQ(errorOf(countScan(file)), c.message) << c.name;
            EXPECT_EQ(errorOf(codeLookup(file, "C1")), c.message) << c.name;
            const Result<ListScanResult> lists = listScan(file);
            ASSERT_FALSE(lists) << c.name;
            EXPECT_EQ(lists.error().kind, ErrorKind::NotRegular) << c.name;
            EXPECT_EQ(lists.error().place, file) << c.name;
        }
    }
    takeSnapshot();
}

} // namespace
