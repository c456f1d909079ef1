// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/cataloguefile.h"
#include "catalogue/linereader.h"
#include "tests/catalogue/tempfile.h"
#include "tests/support/resultof.h"
#include "text/utf8.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace melvora;
using namespace melvora::testsupport;

namespace {

using Lines = std::vector<std::string>;

// Every line, or why the opening or a read failed.
Result<Lines> readAll(const std::string &path)
{
    // An opening error is passed on as it stands. A read error found after the loop replaces every
    // line read so far.
    Result<LineReader> reader = LineReader::open(path);
    if (!reader)
        return reader.error();
    Lines lines;
    // Reading stops once atEnd holds, so no empty line past the end is collected.
    while (!reader->atEnd())
        lines.push_back(reader->readLine());
    if (reader->failure())
        return *reader->failure();
    return lines;
}

struct ReadCase {
    const char *name;
    std::string bytes;
    Lines lines;
};

// LF and CRLF both end a line. A lone CR is dropped and the line goes on, and CR CR LF counts as
// one break. Byte 0x1a ends the file, even in mid-line or as the first byte. Bytes beyond ASCII
// and NUL bytes pass through unchanged.
const ReadCase readCases[] = {
    {"empty_file_has_no_lines", "", {}},
    {"lf", "a\nb\n", {"a", "b"}},
    {"crlf", "a\r\nb\r\n", {"a", "b"}},
    {"last_line_without_break", "a\nb", {"a", "b"}},
    {"empty_lines_kept", "\n\na\n", {"", "", "a"}},
    {"blanks_kept", " a \n", {" a "}},
    {"lone_cr_dropped_line_goes_on", "Do\rRe\nMi\n", {"DoRe", "Mi"}},
    {"cr_cr_lf_is_one_break", "a\r\r\nb\n", {"a", "b"}},
    {"final_lone_cr_dropped", "a\r", {"a"}},
    {"ctrl_z_ends_file", "a\nb\x1a\nc\n", {"a", "b"}},
    {"ctrl_z_first_is_empty_file",
     "\x1a"
     "a\n",
     {}},
    {"ctrl_z_after_break",
     "a\n\x1a"
     "b\n",
     {"a"}},
    {"bytes_beyond_ascii_raw", "Perch\xe9\nPerch\xc3\xa9\n", {"Perch\xe9", "Perch\xc3\xa9"}},
    {"nul_byte_is_text", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
};

TEST(LineReader, SplitsLines)
{
    for (const auto &c : readCases) {
        // Each case gets a file of its own holding exactly its bytes.
        TempFile file(c.bytes);
        EXPECT_EQ(valueOf(readAll(file.path())), c.lines) << c.name;
    }
}

TEST(LineReader, NoLengthLimit)
{
    const std::string chords(100000, 'x');
    // A 100000-byte line followed by CRLF must come back whole, with the next line intact.
    TempFile file(chords + "\r\nnext\n");
    EXPECT_EQ(valueOf(readAll(file.path())), (Lines{chords, "next"}));
}

TEST(LineReader, ReadingAtTheEndYieldsEmptyLines)
{
    // The bytes after 0x1a must never be read, even by readLine calls made after the end.
    TempFile file("a\nb\x1azzz");
    Result<LineReader> opened = LineReader::open(file.path());
    ASSERT_TRUE(opened);
    LineReader &reader = *opened;
    EXPECT_EQ(reader.readLine(), "a");
    EXPECT_EQ(reader.readLine(), "b");
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readLine(), "");
    EXPECT_EQ(reader.readLine(), "");
    EXPECT_TRUE(reader.atEnd());
    // Two real lines and two reads past the end give 4, so the line number keeps counting past the
    // end.
    EXPECT_EQ(reader.lineNumber(), 4u);
    EXPECT_FALSE(reader.failure());
}

TEST(LineReader, FailuresCarryTheSystemReason)
{
    // A missing file and a file in a missing folder both report ENOENT as "File not found". A
    // folder reports the system text for EISDIR.
    const std::string missing = testing::TempDir() + "melvora_no_such_file.txt";
    const std::string inMissingFolder = testing::TempDir() + "melvora_no_such_folder/crd.txt";
    const std::string folder = testing::TempDir();
    EXPECT_EQ(readAll(missing).error(),
              (Error{ErrorKind::System, "File not found", missing, ENOENT}));
    EXPECT_EQ(readAll(inMissingFolder).error(),
              (Error{ErrorKind::System, "File not found", inMissingFolder, ENOENT}));
    // A folder opens on Linux and fails at the first read instead.
    EXPECT_EQ(readAll(folder).error(),
              (Error{ErrorKind::System, std::strerror(EISDIR), folder, EISDIR}));
}

TEST(LineReader, ErrorBoxAddsOnePeriod)
{
    // withPeriod adds a period only when the text does not already end in one, so the empty text
    // becomes ".".
    EXPECT_EQ(withPeriod("File not found"), "File not found.");
    EXPECT_EQ(withPeriod("'' is not a valid integer value"), "'' is not a valid integer value.");
    EXPECT_EQ(withPeriod("Done."), "Done.");
    EXPECT_EQ(withPeriod(""), ".");
}

// Counts the entries of /proc/self/fd. The iterator's own descriptor is counted in both calls, so
// it cancels out.
std::size_t openDescriptors()
{
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator{});
}

TEST(LineReader, FileClosedWhenAScanFails)
{
    // The tenth line is the first count line, and "x" is no number, so every countScan on this
    // file fails.
    TempFile file("-Titolo\nT\n\nA\n\nC\n\n\n\nSpartiti: x.\n");
    const std::size_t before = openDescriptors();
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(countScan(file.path()));
    // Twenty failing scans must leave no descriptor open, so a scan that fails still closes its
    // file.
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
