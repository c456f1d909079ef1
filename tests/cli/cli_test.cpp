// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/runprogram.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace melvora;

namespace fs = std::filesystem;

namespace {

// Runs the built command-line program as a separate process and checks its exit status, standard
// output, standard error and the files it leaves behind. SetUp gives each test a fresh temporary
// folder, run starts the program with that folder as its working directory, and TearDown deletes
// the folder with everything in it. Table-driven tests pass SheetCase rows through expectSheet,
// which requires status 0, exact output, and either an empty standard error or exactly one warning
// line. Error tables require status 2, a one-line message and an untouched output file. A few
// tests go through the shell with std::system to reach redirections, pipes and process
// substitution.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads the whole file in binary mode, so "\r" bytes and NULs compare exactly. A file that cannot
// be opened yields an empty string, because nothing is copied into the string stream.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes in binary mode and truncates any old content, so "\r\n" and embedded NULs land as given.
// The temporary stream closes at the end of the statement, so the file is complete before the next
// line runs.
void writeFile(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// One table row: a name used in failure messages, the command-line words, the bytes fed to
// standard input, and the exact standard output expected.
struct SheetCase {
    const char *name;
    std::vector<std::string> args;
    std::string input;
    std::string expected;
    // A sheet with a line out of place gets one warning naming it, and runs all the same.
    std::string misplaced = {};
};

// Fixture shared by every test. m_dir is the only state, and it is valid only between SetUp and
// TearDown.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp requires the template to end in six X's. It rewrites them in place, which is why
        // the writable buffer of dir is passed and dir is read back afterwards.
        std::string dir = (fs::temp_directory_path() / "melvora-cli-test.XXXXXX").string();
        // ASSERT stops the test at once if the folder could not be made, so no later step runs
        // against an empty m_dir.
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        m_dir = dir;
    }

    // remove_all also deletes whatever the program created, so stray outputs never leak into the
    // next test.
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs the real executable with input on its standard input, no shell in between, in the
    // test's folder: a word that names no file there is no sheet.
    RunResult run(const std::vector<std::string> &args, const std::string &input = {})
    {
        // MELVORA_CLI is a string literal naming the executable; the shell-based tests below paste
        // it straight into command text. The callback changes into m_dir, so relative names such
        // as "a.txt" resolve in the test folder.
        const testsupport::ProgramRun r = testsupport::runProgram(
            MELVORA_CLI, m_dir, args, input, [this] { (void)::chdir(m_dir.c_str()); });
        return {r.status, r.out, r.err};
    }

    // With no misplaced text, standard error must be empty. Otherwise it must start with the
    // warning prefix for standard input plus the given line note and a "; ", and hold exactly one
    // newline.
    void expectSheet(const SheetCase &c)
    {
        const RunResult r = run(c.args, c.input);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.expected) << c.name;
        if (c.misplaced.empty()) {
            EXPECT_EQ(r.err, "") << c.name;
        } else {
            EXPECT_TRUE(
                r.err.starts_with("melvora-cli: warning: standard input, " + c.misplaced + "; "))
                << c.name << ": " << r.err;
            // Counting newlines proves that a single warning is printed however many commands run.
            // For example, chords_as_pasted_warn_once runs up, down and align, yet still expects
            // one line.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name;
        }
    }

    fs::path m_dir;
};

// Commands apply in the order given and change only chord lines. With "up", "Mi\nla la\nSi7\n"
// becomes "Fa\nla la\nDo7\n": Mi moves to Fa, Si7 moves to Do7, and the lyric line passes through.
// In conversions_in_order, eng-ita turns "A B" into "La Si" and ita-eng maps it back while keeping
// B at column 3, where Si stood, so one space becomes two.
TEST_F(CliTest, RunsCommandsInOrderOnChordLinesOnly)
{
    // In crlf_across_block_edge, (1 << 20) - 1 = 1048575 'x' bytes put the "\r" at offset 1048575
    // and its "\n" at offset 1048576, straddling a 1 MiB boundary. In the tabs case, tab-spaced
    // chord lines come back padded with spaces, for example "RE\t SOL" becomes "Re#      Sol#".
    // The line mixing text and a chord is left as it was and warned about.
    const SheetCase cases[] = {
        {"semitone_up_keeps_lyrics", {"up"}, "Mi\nla la\nSi7\n", "Fa\nla la\nDo7\n"},
        {"one_line_gains_no_blank", {"up"}, "Re\n", "Re#\n"},
        {"tone_is_two_passes", {"tone-up"}, "Do      Lam\n", "Re      Sim\n"},
        {"step_selector_italian", {"up:4"}, "Do      Lam\n", "Mi      Do#m\n"},
        {"tone_down", {"tone-down"}, "Re\n", "Do\n"},
        {"english_tone", {"tone-up-eng"}, "G       D/F#    Em\n", "A       E/G#    F#m\n"},
        {"english_tone_down", {"tone-down-eng"}, "Cmaj7\n", "A#maj7\n"},
        {"step_selector_english", {"up:6:eng"}, "C\n", "F#\n"},
        {"beat_dashes_stay_dashes", {"up:1:eng"}, "C - F -\nlode a te\n", "C# - F# -\nlode a te\n"},
        {"step_count_with_many_leading_zeros",
         {"up:000000000000000000004"},
         "Do      Lam\n",
         "Mi      Do#m\n"},
        {"step_count_with_a_leading_zero", {"down:02:eng"}, "Am7\n", "Gm7\n"},
        {"conversions_in_order", {"eng-ita", "ita-eng"}, "A B\ntesto\n", "A  B\ntesto\n"},
        {"signs",
         {"m-dash", "flat-sharp"},
         "Sibm\nmib\n",
         "La#-\nmib\n",
         "line 2: chords on a lyric line"},
        {"signs_back", {"dash-m", "sharp-flat"}, "La#-\n", "Sibm\n"},
        {"up_then_down", {"up", "down"}, "Do\n", "Do\n"},
        {"down_steps_english", {"down:2:eng"}, "Am7\n", "Gm7\n"},
        // Line ends, a byte-order mark and a missing final break come back as they were read.
        {"crlf_kept", {"eng-ita"}, "Am\r\ntesto\r\nC\r\n", "Lam\r\ntesto\r\nDo\r\n"},
        {"missing_final_break_kept", {"m-dash"}, "Am\ntesto", "A-\ntesto"},
        {"byte_order_mark_kept_off_the_chords",
         {"align", "up"},
         "\xef\xbb\xbf"
         "Do   Re\ntesto\n",
         "\xef\xbb\xbf"
         "Do#  Re#\ntesto\n"},
        {"empty_input_empty_output", {"up"}, "", ""},
        {"cp1252_and_utf8_bytes_pass",
         {"eng-ita"},
         "A\xe8\xc3\xa8\nperch\xe9 \xc3\xa8\n",
         "A\xe8\xc3\xa8\nperch\xe9 \xc3\xa8\n",
         "line 1: text on a chord line"},
        // Read in blocks: a break split from its "\r" by a block edge is still one, and a first
        // line longer than a block still tells the line end.
        {"crlf_across_block_edge",
         {"m-dash"},
         std::string((1 << 20) - 1, 'x') + "\r\nam\r\nAm",
         std::string((1 << 20) - 1, 'x') + "\r\nam\r\nA-",
         "line 1: text on a chord line"},
        // The same sheet goes through the window's test: both must give these lines.
        {"tabs_in_chord_lines_as_the_window",
         {"up"},
         "RE\t SOL\nper\tte\nDo\tFa\tSol\nperch\xc3\xa9\tsi\nPerch\xc3\xa9\tDo\nla\n",
         "Re#      Sol#\nper\tte\nDo#     Fa#     Sol#\nperch\xc3\xa9\tsi\n"
         "Perch\xc3\xa9\tDo\nla\n",
         "line 5: text on a chord line"},
    };
    // Each row runs in its own child process, so one failing row does not stop the others.
    for (const auto &c : cases)
        expectSheet(c);
}

// align drops the blank lines of a pasted sheet, puts a blank line before the title, and splits
// "[Chord]" markers into a chord line above the lyric. In "[Sol]e vieni in una [La]grotta al
// [Re]freddo", the text before La is "e vieni in una " (15 characters) and the text before Re is
// 10 more. The chord line therefore has Sol at column 0, La at 15 and Re at 25.
TEST_F(CliTest, AlignLaysOutAPastedSheetBeforeTheChordCommands)
{
    const std::string pasted = "Tu scendi dalle stelle\n"
                               "\n"
                               "Intro: Re La Re\n"
                               "\n"
                               "Re                La\n"
                               "\n"
                               "Tu scendi dalle stelle, o Re del cielo\n"
                               "\n"
                               "[Sol]e vieni in una [La]grotta al [Re]freddo\n";
    // Later commands see the aligned sheet, so align_then_a_tone also moves the "Intro:" chords
    // but not the title. An unrecognised chord such as SOI- is left as typed and named in the
    // warning, while its neighbours still move up, for example SOL to Sol#.
    const SheetCase cases[] = {
        {"align_alone",
         {"align"},
         pasted,
         "\nTu scendi dalle stelle\nIntro: Re La Re\n\nRe                La\n"
         "Tu scendi dalle stelle, o Re del cielo\nSol            La        Re\n"
         "e vieni in una grotta al freddo\n"},
        {"align_then_a_tone",
         {"align", "tone-up"},
         pasted,
         "\nTu scendi dalle stelle\nIntro: Mi Si Mi\n\nMi                Si\n"
         "Tu scendi dalle stelle, o Re del cielo\nLa             Si        Mi\n"
         "e vieni in una grotta al freddo\n"},
        {"chords_as_pasted_warn_once",
         {"up", "down", "align"},
         "Titolo\nDo  Sol\nAndate\n",
         "\nTitolo\nDo  Sol\nAndate\n",
         "line 1: text on a chord line"},
        {"aligned_sheet_unchanged", {"align"}, "Do  Sol\nAndate\n", "Do  Sol\nAndate\n"},
        {"brackets_warn", {"up"}, "[Do]Andate\n", "[Do]Andate\n", "line 1: chords in brackets"},
        {"mistyped_chord_named",
         {"up"},
         "SOL RE SOI- LA7\nlode\n",
         "Sol# Re# SOI- La#7\nlode\n",
         "line 1: chord not recognised: SOI-"},
        {"mistyped_chord_named_after_align",
         {"align", "up"},
         "SOL RE SOI- LA7\nlode\n",
         "Sol# Re# SOI- La#7\nlode\n",
         "line 1: chord not recognised: SOI-"},
        {"english_route",
         {"align", "tone-up-eng"},
         "Amazing grace\nG    C\nhow sweet\n",
         "\nAmazing grace\nA    D\nhow sweet\n"},
    };
    for (const auto &c : cases)
        expectSheet(c);

    // A file names itself in the warning.
    const fs::path in = m_dir / "canto.txt";
    writeFile(in, "Titolo\nDo  Sol\nAndate\n");
    // The warning is only a warning, so the status must still be 0.
    const RunResult r = run({"-i", in.string(), "up"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.starts_with("melvora-cli: warning: " + in.string() + ", line 1: ")) << r.err;
}

// Writing with -o sends nothing to standard output and replaces the whole of a longer old file,
// leaving none of its tail. The file's 0640 mode is kept and the input stays untouched. A sheet
// mixing "\r\n" and "\n" comes back with "\n" on every line, as the expected text shows.
TEST_F(CliTest, FileInAndOut)
{
    const fs::path in = m_dir / "song.txt", out = m_dir / "out.txt";
    writeFile(in, "Am\r\nla la\n");
    writeFile(out, "old content that is longer than the new\n");
    ::chmod(out.c_str(), 0640);
    const RunResult r = run({"-i", in.string(), "-o", out.string(), "eng-ita"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(out), "Lam\nla la\n");
    // Masking with perms::all drops the file-type and special bits, leaving only the 0640
    // read/write bits to compare.
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(readFile(in), "Am\r\nla la\n");

    // The same file as input and output is read whole before it is replaced.
    EXPECT_EQ(run({"-i", out.string(), "-o", out.string(), "ita-eng"}).status, 0);
    EXPECT_EQ(readFile(out), "Am\nla la\n");

    // Writing through a link replaces the sheet it names, not the link; a link to no file yet
    // makes that file, as the shell's ">" does.
    const fs::path link = m_dir / "link.txt", dangling = m_dir / "nuovo-link.txt";
    // The link targets out.txt by its full path. After the run, link.txt must still be a link and
    // out.txt must hold the new text.
    fs::create_symlink(out, link);
    EXPECT_EQ(run({"-o", link.string(), "m-dash"}, "Am\n").status, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(out), "A-\n");
    // The target "nuovo.txt" is relative, so it resolves next to the link inside m_dir. The
    // program must create it there and leave the link in place.
    fs::create_symlink("nuovo.txt", dangling);
    EXPECT_EQ(run({"-o", dangling.string(), "m-dash"}, "Em\n").status, 0);
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(readFile(m_dir / "nuovo.txt"), "E-\n");
    // Both removals make the directory listing below an exact list of three names.
    fs::remove(dangling);
    fs::remove(m_dir / "nuovo.txt");

    // No temporary file is left behind.
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(m_dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.txt", "out.txt", "song.txt"}));
}

// GNU conventions: long options, "-" for the standard streams, "--", the sheet as an operand.
TEST_F(CliTest, GnuStyleArguments)
{
    // The file name of dashed begins with "-". The case using "--" must treat it as a sheet
    // operand.
    const fs::path in = m_dir / "song.txt", out = m_dir / "out.txt", dashed = m_dir / "-canto.txt";
    writeFile(in, "Am\nla\n");
    writeFile(dashed, "Em\nla\n");
    struct Case {
        const char *name;
        std::vector<std::string> args;
        std::string input, out;
    };
    // "--inp" is a prefix that matches only --input, whereas "--in" is rejected elsewhere as
    // ambiguous. "--out=-" sends output to standard output, and "-i" with the name glued on takes
    // the rest of the word as its value.
    const Case cases[] = {
        {"operand", {"m-dash", in.string()}, "", "A-\nla\n"},
        {"long options", {"--input", in.string(), "--output", "-", "m-dash"}, "", "A-\nla\n"},
        {"option after the command", {"m-dash", "-i", in.string()}, "", "A-\nla\n"},
        {"dash is standard input", {"-i", "-", "m-dash"}, "Em\n", "E-\n"},
        {"dash operand", {"m-dash", "-"}, "Em\n", "E-\n"},
        {"double dash ends the options", {"m-dash", "--", dashed.string()}, "", "E-\nla\n"},
        {"value attached to a short option", {"-i" + in.string(), "m-dash"}, "", "A-\nla\n"},
        {"long option shortened", {"--inp", in.string(), "m-dash", "--out=-"}, "", "A-\nla\n"},
        {"commands after double dash", {"-i", in.string(), "--", "m-dash"}, "", "A-\nla\n"},
    };
    for (const auto &c : cases) {
        const RunResult r = run(c.args, c.input);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
    // An "--output=" value together with a sheet operand writes to the file and not to standard
    // output.
    EXPECT_EQ(run({"--output=" + out.string(), "m-dash", in.string()}).status, 0);
    EXPECT_EQ(readFile(out), "A-\nla\n");
}

// Several sheets go out in turn as cat writes them, or back to their own files with -I; one that
// fails is named and the others still run.
TEST_F(CliTest, SeveralSheetsInTurnOrInPlace)
{
    const fs::path a = m_dir / "a.txt", b = m_dir / "b.txt", linked = m_dir / "b-link.txt";
    writeFile(a, "Do  Re\nla\n");
    writeFile(b, "C   G\r\nla\r\n");

    // Two operands are written one after the other, each keeping its own line ends, so b's "\r\n"
    // survives next to a's "\n".
    RunResult r = run({"up", a.string(), b.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Do# Re#\nla\nC#  G#\r\nla\r\n");

    // A missing sheet in the middle gives status 2, yet a and b are still written, in order. The
    // error uses the system's message text.
    r = run({"up", a.string(), (m_dir / "missing.txt").string(), b.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "Do# Re#\nla\nC#  G#\r\nla\r\n");
    EXPECT_NE(r.err.find("melvora-cli: " + (m_dir / "missing.txt").string() +
                         ": No such file or directory\n"),
              std::string::npos)
        << r.err;

    ::chmod(b.c_str(), 0640);
    // The hard link shares b's inode. The linked name sees the new text only if -I rewrites that
    // inode rather than putting a new file at b's name.
    fs::create_hard_link(b, linked);
    // tone-up in place: "Do  Re" becomes "Re  Mi" and "C   G" becomes "D   A", with each file's
    // own line ends kept.
    r = run({"--in-place", "tone-up", a.string(), b.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(a), "Re  Mi\nla\n");
    EXPECT_EQ(readFile(linked), "D   A\r\nla\r\n");
    EXPECT_EQ(fs::status(b).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    struct Refused {
        std::vector<std::string> args;
        std::string message;
    };
    // Each refusal exits with status 2 before any sheet is read or written, as the checks after
    // the loop confirm.
    const Refused refused[] = {
        {{"-I", "up"}, "--in-place needs the files to rewrite"},
        {{"-I", "up", "-"}, "--in-place cannot rewrite standard input"},
        {{"-I", "up", a.string(), "-o", b.string()},
         "--in-place writes each sheet to its own file"},
        {{"up", a.string(), b.string(), "-o", (m_dir / "c.txt").string()}, "-o takes one sheet"},
    };
    for (const Refused &c : refused) {
        r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_TRUE(r.err.starts_with("melvora-cli: " + c.message)) << r.err;
    }
    // The file still holds the earlier in-place result, and c.txt never appeared, so no refusal
    // wrote anything.
    EXPECT_EQ(readFile(a), "Re  Mi\nla\n");
    EXPECT_FALSE(fs::exists(m_dir / "c.txt"));
}

// "-o /dev/stdout" writes into what the shell opened, after what is there, never in its place.
TEST_F(CliTest, OutputOntoStandardOutputWritesIntoIt)
{
    const fs::path out = m_dir / "redirected.txt";
    // The shell opens redirected.txt once, and echo writes "first" into it before the program
    // runs. With "-o /dev/stdout", the program must add "A-" after that text; truncating or
    // replacing the file would lose "first".
    const std::string command = "{ echo first; printf 'Am\\n' | '" MELVORA_CLI
                                "' -o /dev/stdout m-dash; } > '" +
                                out.string() + "'";
    // A status of 0 from std::system means the whole shell command, the program included, exited
    // with 0.
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(out), "first\nA-\n");
}

// Row for the error table below. Each message is checked as a prefix of the single standard-error
// line.
struct ErrorCase {
    const char *name;
    std::vector<std::string> args; // "OUT" stands for an existing output file
    std::string message;
};

// A UTF-16 or UTF-32 text, an endless stream of NULs, any NUL byte is no sheet: refused, where it
// went through unchanged (every chord missed), was garbled or grew without end.
TEST_F(CliTest, InputThatIsNoSheetIsRefused)
{
    using namespace std::string_literals;
    // The s suffix makes each literal a std::string that keeps its embedded NULs. Without it,
    // "Am\0x\n" would be cut to "Am" at the first NUL and would reach the program as a valid
    // sheet.
    const struct {
        const char *name;
        std::vector<std::string> args;
        std::string input, message;
    } cases[] = {
        {"nul_byte_in_a_line",
         {"m-dash"},
         "Am\0x\n"s,
         "melvora-cli: standard input: not a text file"},
        {"utf16_no_mark_first_letter_accented",
         {"align", "up"},
         "\xc8\0 \0D\0o\0\n\0"s,
         "melvora-cli: standard input: not a text file"},
        {"utf32_little_endian",
         {"up"},
         "D\0\0\0o\0\0\0\n\0\0\0"s,
         "melvora-cli: standard input: not a text file"},
        {"utf32_big_endian_with_mark",
         {"up"},
         "\0\0\xfe\xff\0\0\0D\0\0\0\n"s,
         "melvora-cli: standard input: not a text file"},
        {"utf16_little_endian",
         {"up"},
         "D\0o\0 \0R\0e\0\n\0"s,
         "melvora-cli: standard input: not a text file"},
        {"utf16_big_endian_whole",
         {"align", "up"},
         "\0D\0o\0\n"s,
         "melvora-cli: standard input: not a text file"},
        {"utf16_mark",
         {"up"},
         "\xff\xfe"
         "D\0\n\0"s,
         "melvora-cli: standard input: not a text file"},
        {"chordpro_nul_bytes",
         {"from-chordpro"},
         std::string(4096, '\0'),
         "melvora-cli: standard input: not a text file"},
    };
    // Every case must fail with exactly the given message and a newline, status 2, and nothing on
    // standard output.
    for (const auto &c : cases) {
        const RunResult r = run(c.args, c.input);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.err, c.message + "\n") << c.name;
        EXPECT_EQ(r.out, "") << c.name;
    }
    // Rewritten in place, such a file stays as it was.
    const fs::path utf16 = m_dir / "canto.txt";
    // A UTF-16 file rewritten with -I must be refused with status 2 and keep every byte.
    writeFile(utf16, "\xc8\0 \0D\0o\0\n\0"s);
    EXPECT_EQ(run({"-I", "align", "up", utf16.string()}).status, 2);
    EXPECT_EQ(readFile(utf16), "\xc8\0 \0D\0o\0\n\0"s);
}

TEST_F(CliTest, BadInputIsReportedAndWritesNothing)
{
    // keep.txt is the file that "OUT" is replaced with. It is rewritten before every case, so each
    // case starts from "keep me\n".
    const fs::path out = m_dir / "keep.txt";
    // missing.txt is never created. Appending "/x.txt" to it also gives an output path whose
    // parent folder does not exist.
    const std::string missing = (m_dir / "missing.txt").string();
    // The test folder itself stands in wherever a directory is needed as input or output.
    const std::string folder = m_dir.string();
    // Step counts must fall in 1 to 10 after leading zeros are read, so up:0000000011 is 11 and
    // refused while up:000000000000000000004 elsewhere is 4. Text that is not digits makes the
    // whole word an unknown command instead. /dev/full fails every write, so a write error must
    // also be reported on one line.
    const ErrorCase cases[] = {
        {"unknown_command", {"-o", "OUT", "up", "sideways"}, "unknown command 'sideways'"},
        {"unknown_option", {"-o", "OUT", "-x", "up"}, "unknown option '-x'"},
        {"zero_steps", {"-o", "OUT", "up:0"}, "step count must be from 1 to 10 in 'up:0'"},
        {"eleven_steps",
         {"-o", "OUT", "down:11:eng"},
         "step count must be from 1 to 10 in 'down:11:eng'"},
        {"negative_steps", {"-o", "OUT", "up:-3"}, "step count must be from 1 to 10 in 'up:-3'"},
        {"negative_zero_steps",
         {"-o", "OUT", "down:-0:eng"},
         "step count must be from 1 to 10 in 'down:-0:eng'"},
        {"huge_steps",
         {"-o", "OUT", "up:99999999999999999999"},
         "step count must be from 1 to 10 in 'up:99999999999999999999'"},
        {"zeros_before_eleven",
         {"-o", "OUT", "up:0000000011"},
         "step count must be from 1 to 10 in 'up:0000000011'"},
        {"only_zeros", {"-o", "OUT", "up:0000000000"}, "step count must be from 1 to 10"},
        {"steps_not_a_number", {"-o", "OUT", "up:x"}, "unknown command 'up:x'"},
        {"sign_without_digits", {"-o", "OUT", "up:-"}, "unknown command 'up:-'"},
        {"bad_route_suffix", {"-o", "OUT", "up:2:ita"}, "unknown command 'up:2:ita'"},
        {"no_command", {"-o", "OUT"}, "no command given; usage: melvora-cli"},
        {"input_without_name", {"up", "-i"}, "option -i needs a file name"},
        {"input_twice", {"-i", "a", "-i", "b", "up"}, "option -i given twice"},
        {"missing_input",
         {"-i", missing, "-o", "OUT", "up"},
         missing + ": No such file or directory"},
        {"input_is_folder", {"-i", folder, "-o", "OUT", "up"}, folder + ": Is a directory"},
        {"output_is_folder", {"-o", folder, "up"}, folder + ": Is a directory"},
        {"output_folder_missing",
         {"-o", missing + "/x.txt", "up"},
         missing + "/x.txt: No such file or directory"},
        {"output_device_full", {"-o", "/dev/full", "up"}, "/dev/full: No space left on device"},
        {"ambiguous_long_option",
         {"-o", "OUT", "--in", "x", "up"},
         "option '--in' is ambiguous; possibilities: '--input' '--in-place'"},
        {"long_option_without_value", {"--input=", "-o", "OUT", "up"}, "option --input needs"},
        {"flag_with_value", {"-o", "OUT", "--help=yes"}, "option --help takes no value"},
        {"unknown_long_option", {"-o", "OUT", "--sideways", "up"}, "unknown option '--sideways'"},
        {"catalogue_option_on_a_sheet",
         {"-o", "OUT", "-f", "crd.txt", "up"},
         "option -f names a catalogue"},
        {"catalogue_not_first", {"-o", "OUT", "up", "catalogue"}, "'catalogue' must be the first"},
        {"to_chordpro_before_a_command",
         {"-o", "OUT", "to-chordpro", "up"},
         "to-chordpro must come after every command"},
        {"to_chordpro_twice",
         {"-o", "OUT", "to-chordpro", "to-chordpro"},
         "to-chordpro must come after every command"},
        {"from_chordpro_after_a_command",
         {"-o", "OUT", "up", "from-chordpro"},
         "from-chordpro must come before every command"},
        {"chordpro_extra_word", {"-o", "OUT", "to-chordpro", "extra"}, "unknown command 'extra'"},
    };
    for (const auto &c : cases) {
        writeFile(out, "keep me\n");
        // The table is const, so "OUT" is replaced in a copy of the arguments.
        std::vector<std::string> args = c.args;
        for (auto &arg : args) {
            if (arg == "OUT")
                arg = out.string();
        }
        const RunResult r = run(args, "Do\n");
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_TRUE(r.err.starts_with("melvora-cli: " + c.message)) << c.name << ": " << r.err;
        EXPECT_TRUE(r.err.ends_with("\n")) << c.name;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(readFile(out), "keep me\n") << c.name;
        // One directory entry means only keep.txt exists, so the refused run left no temporary
        // file or new output.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
            << c.name << ": a temporary file was left";
    }
}

// Each row requires a help line that starts with two spaces, the command name and a space, and
// whose rest contains the caption.
TEST_F(CliTest, HelpListsEveryCommandBesideItsButton)
{
    const RunResult r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::pair<const char *, const char *> rows[] = {
        {"up", "+ 1 SEMITONO"},
        {"down", "- 1 SEMITONO"},
        {"tone-up", "+ 1 TONO"},
        {"tone-down", "- 1 TONO"},
        {"tone-up-eng", "+ 1 TONO (ING)"},
        {"tone-down-eng", "- 1 TONO (ING)"},
        {"eng-ita", "ING --> ITA"},
        {"ita-eng", "ITA --> ING"},
        {"m-dash", "m --> -"},
        {"dash-m", "- --> m"},
        {"flat-sharp", "b --> #"},
        {"sharp-flat", "# --> b"},
        {"align", "Allinea accordi e testo"},
        {"up:N", "step selector, \"+\""},
        {"down:N", "step selector, \"-\""},
        {"up:N:eng", "Notaz. anglosassone"},
        {"down:N:eng", "Notaz. anglosassone"},
        {"to-key:KEY", "Trasporta in..."},
        {"capo:N", "Capotasto..."},
    };
    for (const auto &[name, caption] : rows) {
        // The trailing space stops "up" from matching the "up:N" line, because there a ':' follows
        // "up".
        const std::string head = std::string("\n  ") + name + " ";
        const auto at = r.out.find(head);
        ASSERT_NE(at, std::string::npos) << name;
        // The line runs from just after the leading newline up to the next newline. If no newline
        // follows, find returns npos and substr keeps the rest of the output.
        const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find(caption), std::string::npos) << line;
    }
}

// The sample sheet is in Mib major. to-key:Sol moves it up four semitones, giving Lab to Do and
// Dom to Mim. capo:3 lowers the shapes three semitones to Do major and adds a capo header line. A
// later capo:0 restores the sounding chords exactly.
TEST_F(CliTest, KeyAndCapo)
{
    const std::string mib = "Mib      Lab   Sib7  Mib\nTu scendi\nDom   Fam  Sib7   Mib\nstelle\n";
    const std::string doShapes =
        "Do       Fa    Sol7  Do\nTu scendi\nLam   Rem  Sol7   Do\nstelle\n";
    const SheetCase cases[] = {
        {"key", {"key"}, mib, "Mib maggiore\n"},
        {"key_in_english", {"key:eng"}, mib, "Eb major\n"},
        {"key_after_the_commands", {"tone-up", "key"}, mib, "Fa maggiore\n"},
        {"to_key_spells_sharps",
         {"to-key:Sol"},
         mib,
         "Sol      Do    Re7   Sol\nTu scendi\nMim   Lam  Re7    Sol\nstelle\n"},
        {"to_key_in_english",
         {"to-key:Bb:eng"},
         mib,
         "Bb       Eb    F7    Bb\nTu scendi\nGm    Cm   F7     Bb\nstelle\n"},
        {"capo_rewrites_the_shapes",
         {"capo:3"},
         mib,
         "\nCapotasto al 3\xC2\xB0 tasto\n" + doShapes},
        {"capo_key_tells_both",
         {"capo:3", "key"},
         mib,
         "Mib maggiore (capotasto 3, forme di Do maggiore)\n"},
        {"capo_zero_gives_the_sound_back", {"capo:3", "capo:0"}, mib, mib},
        {"capo_table_best_first", {"capo"}, mib, ""},
        {"capo_in_chordpro", {"capo:3", "to-chordpro"}, "Mib\nstelle\n", "{capo: 3}\n[Do]stelle\n"},
    };
    // An empty expected text marks the bare "capo" case. That case is checked only by the start of
    // its table, which must list the key and then capo 3 with Do shapes as the first row.
    for (const auto &c : cases) {
        if (c.expected.empty()) {
            const RunResult r = run(c.args, c.input);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(r.out.starts_with("Mib maggiore\ncapo  forme           accordi aperti\n"
                                          "3     Do maggiore     4 su 5\n"))
                << r.out;
            continue;
        }
        expectSheet(c);
    }
    // Each refusal runs on the Mib sheet and must exit with status 2 and no output.
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{"to-key:Lam"},
         "melvora-cli: standard input: the sheet is in Mib maggiore: name a major key"},
        {{"to-key:H"}, "melvora-cli: no key named 'H'"},
        {{"capo:10"}, "melvora-cli: the capo fret must be from 0 to 9"},
        {{"key", "up"}, "melvora-cli: key and capo come last"},
        {{"-I", "key", "a.txt"}, "melvora-cli: key and capo write a report"},
    };
    for (const auto &[args, message] : refusals) {
        const RunResult r = run(args, mib);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.out, "") << message;
        EXPECT_TRUE(r.err.starts_with(message)) << r.err;
    }
    // A sheet with no chord cannot have a key, so key fails with status 2.
    const RunResult none = run({"key"}, "solo parole\nqui\n");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "melvora-cli: standard input: no chord found: no key to tell\n");
}

TEST_F(CliTest, CatalogueGoesToItsOwnCommand)
{
    // Only checks that "catalogue" is not rejected as an unknown command. The status and output
    // are not examined.
    const RunResult r = run({"catalogue"});
    EXPECT_EQ(r.err.find("unknown command"), std::string::npos) << r.err;
}

} // namespace

// to-chordpro turns the blank line plus title into a title directive and merges chords into the
// lyric. Sol sat at column 16, after "Tu scendi dalle ", so it lands before "stelle".
// from-chordpro must then give back the original sheet byte for byte, "\r\n" included.
TEST_F(CliTest, ChordProOutAndBackIn)
{
    const std::string sheet = "\r\nTu scendi dalle stelle\r\n\r\n\r\n"
                              "Do              Sol\r\n"
                              "Tu scendi dalle stelle\r\n";
    const std::string chordPro = "{title: Tu scendi dalle stelle}\r\n\r\n"
                                 "[Do]Tu scendi dalle [Sol]stelle\r\n";
    RunResult r = run({"to-chordpro"}, sheet);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, chordPro) << "line ends kept as they came";

    const fs::path in = m_dir / "canto.cho", out = m_dir / "canto.txt";
    writeFile(in, chordPro);
    r = run({"from-chordpro", "-i", in.string(), "-o", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(out), sheet);

    r = run({"from-chordpro", "-i", (m_dir / "missing.cho").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("missing.cho"), std::string::npos) << r.err;
    // Any word after to-chordpro is refused.
    EXPECT_EQ(run({"to-chordpro", "extra"}).status, 2);
}

// Either end of a command chain may be ChordPro; the sheet between is read whole and decoded, so
// line ends survive the commands.
TEST_F(CliTest, ChordProWordsJoinTheCommandChain)
{
    const std::string song = "{title: Canto}\r\n\r\n[Do]Andate per le [Sol]strade\r\n";
    const fs::path in = m_dir / "canto.cho", out = m_dir / "canto.txt";
    writeFile(in, song);
    const SheetCase cases[] = {
        {"commands_then_chordpro",
         {"align", "up", "to-chordpro"},
         "Titolo\nDo  Sol\nAndate\n",
         "Titolo\n[Do#]Anda[Sol#]te\n"},
        {"chordpro_then_commands",
         {"from-chordpro", "up"},
         song,
         "\r\nCanto\r\n\r\n\r\nDo#           Sol#\r\nAndate per le strade\r\n"},
        {"chordpro_song_transposed",
         {"from-chordpro", "tone-up", "to-chordpro"},
         song,
         "{title: Canto}\r\n\r\n[Re]Andate per le [La]strade\r\n"},
        {"options_anywhere",
         {"--output=-", "from-chordpro", "-i", in.string(), "down"},
         "",
         "\r\nCanto\r\n\r\n\r\nSi            Fa#\r\nAndate per le strade\r\n"},
        {"sheet_named_by_operand", {"from-chordpro", in.string(), "to-chordpro"}, "", song},
        {"misplaced_sheet_warns",
         {"up", "to-chordpro"},
         "Titolo\nDo  Sol\nAndate\n",
         "Titolo\n[Do]Anda[Sol]te\n",
         "line 1: text on a chord line"},
    };
    for (const auto &c : cases)
        expectSheet(c);

    // Options after the commands still name the input and output file.
    EXPECT_EQ(run({"from-chordpro", "up", "--input", in.string(), "-o", out.string()}).status, 0);
    EXPECT_EQ(readFile(out), "\r\nCanto\r\n\r\n\r\nDo#           Sol#\r\nAndate per le strade\r\n");

    // --help after a ChordPro word still prints usage and exits with 0.
    const RunResult help = run({"to-chordpro", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: melvora-cli")) << help.out;
}

// The ChordPro words read what every command reads: a pipe, process substitution, a file.
TEST_F(CliTest, ChordProReadsPipesAsEveryCommand)
{
    // bash is needed for the "<( )" process substitution. "$1" is the program path passed on the
    // command line.
    const fs::path script = m_dir / "pipes.sh", out = m_dir / "out.txt";
    writeFile(script, "\"$1\" from-chordpro up -i <(printf '[Re]Andate\\n')\n"
                      "printf '[Re]Andate\\n' | \"$1\" from-chordpro tone-up to-chordpro\n");
    const std::string command =
        "bash '" + script.string() + "' '" MELVORA_CLI "' > '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The first script line prints the up-shifted plain sheet, and the second prints tone-up in
    // ChordPro. Both go into out.txt in script order.
    EXPECT_EQ(readFile(out), "Re#\nAndate\n[Mi]Andate\n");
}

// "-" is a standard stream for the ChordPro words too, never a file of that name.
TEST_F(CliTest, ChordProDashIsAStandardStream)
{
    // A real file named "-" sits in the working folder, so "-i -" and "-o -" prove that "-" means
    // the standard streams: that file must keep its content.
    writeFile(m_dir / "-", "{title: not this one}\n");
    const RunResult r = run({"from-chordpro", "-i", "-", "-o", "-"}, "[Re]Andate\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Re\nAndate\n");
    EXPECT_EQ(readFile(m_dir / "-"), "{title: not this one}\n");
}

// "-o" rewrites the file every hard link names and keeps its mode, as the sheet commands do.
TEST_F(CliTest, ChordProOutputKeepsHardLinksAndMode)
{
    const std::string sheet = "Do              Sol\nTu scendi dalle stelle\n";
    // The standard-output result is the reference the file output must match.
    const std::string chordPro = run({"to-chordpro"}, sheet).out;
    ASSERT_FALSE(chordPro.empty());
    const fs::path in = m_dir / "a.txt", out = m_dir / "c.txt", other = m_dir / "d.txt";
    writeFile(in, sheet);
    writeFile(out, "vecchio\n");
    ::chmod(out.c_str(), 0640);
    // The second name shares the output's inode. Once the run finishes, it must read the new
    // ChordPro text and the link count must still be 2.
    fs::create_hard_link(out, other);

    const RunResult r = run({"to-chordpro", "-i", in.string(), "-o", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(other), chordPro);
    EXPECT_EQ(fs::hard_link_count(out), 2u);
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Three entries, a.txt, c.txt and d.txt, mean no temporary file was left.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 3);
}
