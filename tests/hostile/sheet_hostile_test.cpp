// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/hostile/hostilefiles.h"
#include "tests/support/columnreference.h"
#include "tests/support/runprogram.h"

#include "catalogue/cataloguefile.h"
#include "text/lines.h"
#include "transpose/operations.h"
#include "transpose/sheetcommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace melvora;

using namespace hostile;

namespace {

using enum ChordOperation;

// Six lines, chords over lyrics, the last lyric not empty, so that copies of it pass one by one.
const Lines block = {
    "Re          La        Si-     Sol7+",  "Scende la sera sul mare, e la luce va",
    "Do#m  Fa#   Sib\tMib   Lab/Do  La YY", "Perché tu sei con me, Signore",
    "   Mi-  Sol Re4 Re  Si7 Mi- ",         "e il cielo si fa blu \xe8 nostro",
};

Lines repeated(const Lines &lines, std::size_t bytes)
{
    std::size_t blockBytes = 0;
    for (const std::string &line : lines)
        blockBytes += line.size() + 1;
    Lines out;
    out.reserve((bytes / blockBytes + 1) * lines.size());
    while (out.size() / lines.size() * blockBytes < bytes)
        out.insert(out.end(), lines.begin(), lines.end());
    return out;
}

// Every step of the chain in turn through the plain primitive, chord by chord: what the pass must
// give.
std::string chordLineByEveryStep(const std::string &line, ChordOperation op)
{
    return testsupport::referenceChordLine(line, std::span(&op, 1));
}

TEST(HostileSheet, FiftyMegabyteSheet)
{
    const Lines sheet = repeated(block, sized(50 * MiB));
    struct Case {
        const char *name;
        std::function<void(Lines &)> command;
    };
    const Case cases[] = {
        {"semitone_up", [](Lines &s) { runPass(s, SemitoneUp); }},
        {"tone_down", [](Lines &s) { semitoneSteps(s, Direction::Down, 2); }},
        {"english_route", [](Lines &s) { englishRoute(s, Direction::Up, 1); }},
    };
    for (const Case &c : cases) {
        Lines one = block;
        c.command(one);
        ASSERT_EQ(one.size(), block.size()) << c.name;
        Lines all = sheet;
        c.command(all);
        ASSERT_EQ(all.size(), sheet.size()) << c.name;
        for (std::size_t i = 0; i < all.size(); ++i)
            ASSERT_EQ(all[i], one[i % block.size()]) << c.name << ", line " << i;
    }
}

TEST(HostileSheet, MegabyteChordLines)
{
    const std::size_t size = sized(MiB);
    const auto filled = [size](std::string_view piece) {
        std::string line;
        while (line.size() < size)
            line += piece;
        return line;
    };
    const std::pair<const char *, std::string> lines[] = {
        {"chords", filled("Do  Re- Mi7 Fa#m Sol La/Do# Sib Lab C#m Bb ")},
        {"no_blanks", filled("SiDo#Mib")},
        {"end_markers", filled("YY")},
        {"tabs", filled("\t")},
        {"one_blank_chords", filled("Si ")},
        {"noise",
         [&] {
             std::string noise = randomBytes(size, 5);
             std::replace(noise.begin(), noise.end(), '\n', ' ');
             return noise;
         }()},
    };
    for (const auto &[name, line] : lines) {
        for (const ChordOperation op :
             {SemitoneUp, SemitoneDown, EnglishToItalian, ItalianToEnglish, MinorToDash,
              DashToMinor, FlatToSharp, SharpToFlat}) {
            Lines sheet{line, "testo"};
            runPass(sheet, op);
            ASSERT_EQ(sheet.size(), 2u) << name;
            EXPECT_EQ(sheet[1], "testo") << name;
            EXPECT_TRUE(sheet[0] == chordLineByEveryStep(line, op))
                << name << ", operation " << int(op);
        }
    }
}

// NUL bytes, invalid UTF-8 and noise: lyric lines keep every byte, chord lines get the steps.
TEST(HostileSheet, BinarySheets)
{
    using namespace std::string_literals;
    const std::string sheets[] = {
        "Do\0Re\n\0la\0la\n\0\n\0\0\n"s,
        "Re\xff La\xc3\n\xc3\xa9\xc3\n\xed\xa0\x80Mi\n\x80\n"s,
        randomBytes(sized(2 * MiB), 9),
    };
    for (const std::string &text : sheets) {
        const Lines sheet = splitLines(text);
        Lines result = sheet;
        runPass(result, SemitoneUp);
        ASSERT_LE(result.size(), sheet.size() + 1);
        for (std::size_t i = 0; i < result.size(); ++i) {
            const std::string expected = i % 2 == 0 ? chordLineByEveryStep(sheet[i], SemitoneUp)
                                                    : (i < sheet.size() ? sheet[i] : std::string());
            ASSERT_TRUE(result[i] == expected) << "line " << i;
        }
    }
}

struct CliRun {
    int status = -1;
    std::string out, err;
    int signal = 0;
};

// melvora-cli as a user runs it, with files on its standard streams.
CliRun runCli(const fs::path &folder, const std::vector<std::string> &args,
              const std::string &input, const std::function<void()> &inChild = {})
{
    const testsupport::ProgramRun r =
        testsupport::runProgram(MELVORA_CLI, folder, args, input, inChild);
    return {r.status, r.out, r.err, r.signal};
}

TEST(HostileCli, FiftyMegabyteSheetFile)
{
    TempFolder folder;
    const Lines sheet = repeated(block, sized(50 * MiB));
    const std::string text = joinLines(sheet);
    const std::string input = folder.file("canto.txt"), output = folder.file("su.txt");
    writeFile(input, text);

    Lines up = sheet;
    runPass(up, SemitoneUp);
    const CliRun r = runCli(folder.path(), {"-i", input, "-o", output, "up"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(readFile(output) == joinLines(up));
    EXPECT_TRUE(readFile(input) == text) << "the input was changed";

    // Written over itself: replaced whole, and no temporary file is left beside it.
    Lines down = sheet;
    runPass(down, SemitoneDown);
    const CliRun again = runCli(folder.path(), {"-i", input, "-o", input, "down"}, "");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(readFile(input) == joinLines(down));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST(HostileCli, StandardStreams)
{
    using namespace std::string_literals;
    TempFolder folder;
    std::string longLine;
    while (longLine.size() < sized(MiB))
        longLine += "La  Mi- Fa#7 ";
    // Noise with every byte but NUL, which marks no text (see below).
    std::string noise = randomBytes(sized(MiB), 3);
    std::replace(noise.begin(), noise.end(), '\0', '\x01');
    const std::string inputs[] = {
        longLine + "\ntesto\n",
        "Do\x01Re\n\x7fla\x01la\r\n\xff\xfe\n\xc3\n"s,
        noise,
    };
    for (const std::string &input : inputs) {
        const CliRun r = runCli(folder.path(), {"up"}, input);
        ASSERT_EQ(r.status, 0) << r.err;
        const Lines given = splitLines(input);
        Lines expected = given;
        runPass(expected, SemitoneUp);
        // The lines are the engine's, joined by the line end the bytes mostly used; with no final
        // break, an empty last line is the break itself.
        Lines got = splitLines(r.out);
        if (!endsWithLineBreak(r.out) && expected.size() == got.size() + 1 &&
            expected.back().empty())
            got.emplace_back();
        EXPECT_TRUE(got == expected);
        EXPECT_EQ(endsWithLineBreak(r.out),
                  input.empty() || endsWithLineBreak(input) || (expected.size() > given.size()));
        for (std::size_t i = 1; i < expected.size(); i += 2)
            ASSERT_TRUE(expected[i] == given[i]) << "lyric line " << i;
    }
    // A NUL byte marks a program, a picture or a UTF-16 or UTF-32 text: refused, not garbled.
    for (const std::string &input : {"Do\0Re\n\0la\0la\n"s, randomBytes(sized(MiB), 3)}) {
        const CliRun r = runCli(folder.path(), {"up"}, input);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("not a text file"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// Line ends as editors and converters leave them: every chord is reached, at the line's end too,
// and the sheet comes back with the line end it mostly used (a doubled CR becomes one break).
TEST(HostileCli, MixedLineEnds)
{
    TempFolder folder;
    const struct {
        const char *name;
        std::string input, output;
    } cases[] = {
        {"lf", "Do\ntesto\nRe Mi\nla\n", "Do#\ntesto\nRe# Fa\nla\n"},
        {"crlf", "Do\r\ntesto\r\nRe Mi\r\nla\r\n", "Do#\r\ntesto\r\nRe# Fa\r\nla\r\n"},
        {"cr_crlf", "Do\r\r\ntesto\r\r\nRe Mi\r\r\nla\r\r\n", "Do#\r\ntesto\r\nRe# Fa\r\nla\r\n"},
        {"mixed_no_final_break", "Do\r\ntesto\nRe Mi\r\r\nla", "Do#\r\ntesto\r\nRe# Fa\r\nla"},
        {"cr", "Do\rtesto\rRe Mi\rla\r", "Do#\rtesto\rRe# Fa\rla\r"},
    };
    for (const auto &c : cases) {
        for (const bool whole : {false, true}) {
            // Line commands hold the sheet whole; "up" alone streams it.
            const std::vector<std::string> args =
                whole ? std::vector<std::string>{"swap", "swap", "up"}
                      : std::vector<std::string>{"up"};
            const CliRun r = runCli(folder.path(), args, c.input);
            EXPECT_EQ(r.status, 0) << c.name;
            EXPECT_EQ(r.out, c.output) << c.name << (whole ? " whole" : " streamed");
        }
    }
}

TEST(HostileCli, HostileCatalogues)
{
    using namespace std::string_literals;
    TempFolder folder;
    const std::string catalogue = folder.file("crd.txt");
    Song bad;
    bad.counts[2] = "Karaoke: 1\0."s;
    std::string big;
    const std::size_t songs = sized(100000);
    for (std::size_t i = 0; i < songs; ++i)
        big += songBytes(Song{});

    struct Case {
        const char *name;
        std::function<void()> make;
        std::vector<std::string> query;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {"nul_in_count",
         [&] { writeFile(catalogue, songBytes(bad)); },
         {"totals"},
         2,
         "",
         "'1\0' is not a valid integer value\n"s},
        {"folder", [&] { fs::create_directory(catalogue); }, {"titles"}, 2, "", "Is a directory\n"},
        {"read_error",
         [&] { fs::create_symlink("/proc/self/mem", catalogue); },
         {"codes"},
         2,
         "",
         "Input/output error\n"},
        {"many_songs",
         [&] { writeFile(catalogue, big); },
         {"totals"},
         0,
         std::to_string(songs) + " canti - " + std::to_string(2 * songs) + " midi - " +
             std::to_string(3 * songs) + " karaoke - " + std::to_string(songs) + " spartiti - " +
             std::to_string(4 * songs) + " mp3\n",
         ""},
    };
    for (const Case &c : cases) {
        fs::remove_all(catalogue);
        c.make();
        const Snapshot before = snapshot(folder.path());
        std::vector<std::string> args{"catalogue", "-f", catalogue};
        args.insert(args.end(), c.query.begin(), c.query.end());
        const CliRun r = runCli(folder.path(), args, "");
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        // The catalogue's own messages come after the program's name and the file's.
        const std::string err = c.err.empty() || c.err.starts_with("melvora-cli: ")
                                    ? c.err
                                    : "melvora-cli: " + catalogue + ": " + c.err;
        EXPECT_EQ(r.err, err) << c.name;
        EXPECT_EQ(snapshot(folder.path()), before) << c.name;
    }
}

// Names in the folder that start with a dot, but for the runner's own standard streams.
std::vector<std::string> hiddenFiles(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with('.') && name != ".stdin" && name != ".stdout" && name != ".stderr")
            names.push_back(name);
    }
    return names;
}

TEST(HostileCli, CatalogueSpecialFilesAndEndlessLines)
{
    TempFolder folder;
    const std::string catalogue = folder.file("crd.txt");
    {
        // "-f <(...)" hands over a pipe: it is read.
        makeFifo(catalogue);
        const FifoWriter writer(catalogue, songBytes(Song{}));
        const CliRun r = runCli(folder.path(), {"catalogue", "-f", catalogue, "codes"}, "");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "C1\n");
    }
    fs::remove(catalogue);

    // A device is read as any input is, and an endless one stops at the line limit.
    const CliRun device = runCli(folder.path(), {"catalogue", "-f", "/dev/zero", "titles"}, "");
    EXPECT_EQ(device.status, 2);
    EXPECT_EQ(device.out, "");
    EXPECT_EQ(device.err, "melvora-cli: /dev/zero: line 1 is longer than 32 MB\n");

    writeFile(catalogue, songBytes(Song{}) + std::string(maxCatalogueLineBytes + 1, '\0'));
    const CliRun endless = runCli(folder.path(), {"catalogue", "-f", catalogue, "totals"}, "");
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.out, "");
    EXPECT_EQ(endless.err, "melvora-cli: " + catalogue + ": line 22 is longer than 32 MB\n");
}

// Every output the program writes is checked: a failed write is a message and status 2, except
// a reader that went away.
TEST(HostileCli, FailedStandardOutput)
{
    TempFolder folder;
    const std::string catalogue = folder.file("crd.txt");
    writeFile(catalogue, songBytes(Song{}));
    const auto onto = [](const char *device) {
        return [device] { ::dup2(::open(device, O_WRONLY), STDOUT_FILENO); };
    };
    struct Case {
        const char *name;
        std::function<void()> stdoutIs;
        std::string reason;
    };
    const Case cases[] = {
        {"full_disk", onto("/dev/full"), "No space left on device"},
        {"closed", [] { ::close(STDOUT_FILENO); }, "Bad file descriptor"},
    };
    const std::vector<std::string> commands[] = {
        {"--help"},
        {"catalogue", "-f", catalogue, "titles"},
        {"catalogue", "-f", catalogue, "sheet", "C1"},
        {"up"},
    };
    for (const Case &c : cases) {
        for (const std::vector<std::string> &args : commands) {
            const CliRun r = runCli(folder.path(), args, "Do\ntesto\n", c.stdoutIs);
            EXPECT_EQ(r.status, 2) << c.name << ' ' << args.back();
            EXPECT_EQ(r.err, "melvora-cli: standard output: " + c.reason + "\n")
                << c.name << ' ' << args.back();
        }
    }
    // A reader that went away (`| head`) ends it as it ends cat: by SIGPIPE, with no message.
    const auto readerGone = [] {
        int ends[2];
        if (::pipe(ends) == 0) {
            ::dup2(ends[1], STDOUT_FILENO);
            ::close(ends[0]);
            ::close(ends[1]);
        }
    };
    for (const std::vector<std::string> &args : commands) {
        const CliRun r = runCli(folder.path(), args, "Do\ntesto\n", readerGone);
        EXPECT_EQ(r.signal, SIGPIPE) << args.back() << ' ' << r.err;
        EXPECT_EQ(r.err, "") << args.back();
    }
}

// A closed standard input is a failed read, for the ChordPro words too.
TEST(HostileCli, ClosedStandardInput)
{
    TempFolder folder;
    for (const char *command : {"up", "to-chordpro"}) {
        const CliRun r = runCli(folder.path(), {command}, "", [] { ::close(STDIN_FILENO); });
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_NE(r.err.find("melvora-cli: standard input: Bad file descriptor\n"),
                  std::string::npos)
            << command << ": " << r.err;
    }
}

TEST(HostileCli, InputLargerThanMemory)
{
#ifdef MELVORA_HOSTILE_SANITIZED
    GTEST_SKIP() << "the sanitizers cannot run under an address-space limit";
#endif
    TempFolder folder;
    const std::string input = folder.file("enorme.txt");
    writeFile(input, "Do\n" + std::string(33 * MiB, 'x'));
    const auto limited = [] {
        const rlimit limit{128 * MiB, 128 * MiB};
        ::setrlimit(RLIMIT_AS, &limit);
    };
    // The line stops at its limit, long before memory runs out.
    const CliRun r = runCli(folder.path(), {"-i", input, "up"}, "", limited);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "melvora-cli: " + input + ": line 2 is longer than 32 MB\n");
}

// Replacing the output by rename would leave its other names with the old text: it is written
// in place instead, and stays the same file.
TEST(HostileCli, OutputWithOtherNames)
{
    TempFolder folder;
    const fs::path out = folder.path() / "su.txt", other = folder.path() / "altro.txt";
    writeFile(out, "vecchio testo, pi\xc3\xb9 lungo del nuovo\n");
    fs::create_hard_link(out, other);
    struct stat before {};
    ::stat(out.c_str(), &before);

    const CliRun r = runCli(folder.path(), {"-o", out.string(), "up"}, "Do\nla\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(out), "Do#\nla\n");
    EXPECT_EQ(readFile(other), "Do#\nla\n");
    struct stat after {};
    ::stat(out.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(hiddenFiles(folder.path()), std::vector<std::string>{});
}

// A user who may write into someone else's file cannot give a new file its owner: the file is
// written in place and keeps owner and group.
TEST(HostileCli, OutputOwnedBySomeoneElse)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the program as another user";
    TempFolder folder;
    fs::permissions(folder.path(), fs::perms::all);
    const fs::path out = folder.path() / "su.txt";
    writeFile(out, "vecchio\n");
    fs::permissions(out, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                            fs::perms::others_exec));
    ASSERT_EQ(::chown(out.c_str(), 0, 0), 0);
    const auto asNobody = [] {
        const gid_t none[] = {65534};
        if (::setgroups(1, none) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(126);
    };
    const CliRun r = runCli(folder.path(), {"-o", out.string(), "up"}, "Do\nla\n", asNobody);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(out), "Do#\nla\n");
    struct stat after {};
    ::stat(out.c_str(), &after);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_gid, 0u);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(hiddenFiles(folder.path()), std::vector<std::string>{});
}

TEST(HostileCli, OutputNames)
{
    TempFolder folder;
    // A link to itself is an error, and stays a link.
    const fs::path loop = folder.path() / "giro.txt";
    fs::create_symlink("giro.txt", loop);
    const CliRun r = runCli(folder.path(), {"-o", loop.string(), "up"}, "Do\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "melvora-cli: " + loop.string() + ": Too many levels of symbolic links\n");
    EXPECT_TRUE(fs::is_symlink(loop));

    // Names up to the folder's limit: the hidden file beside them still fits.
    for (const std::size_t length : {250u, 254u, 255u}) {
        for (const std::string &fill : {std::string(1, 'x'), std::string("\xc3\xa8")}) {
            std::string name;
            while (name.size() + fill.size() <= length - 4)
                name += fill;
            name.append(length - 4 - name.size(), 'x');
            name += ".txt";
            ASSERT_EQ(name.size(), length);
            const fs::path out = folder.path() / name;
            for (const char *existing : {"", "vecchio\n"}) {
                fs::remove(out);
                if (*existing)
                    writeFile(out, existing);
                const CliRun made = runCli(folder.path(), {"-o", out.string(), "up"}, "Do\nla\n");
                EXPECT_EQ(made.status, 0) << length << ": " << made.err;
                EXPECT_EQ(readFile(out), "Do#\nla\n") << length;
            }
        }
    }
    EXPECT_EQ(hiddenFiles(folder.path()), std::vector<std::string>{});
}

// A signal while the output is written takes the hidden temporary file with it.
TEST(HostileCli, SignalDuringWrite)
{
    TempFolder folder;
    const std::string input = folder.file("canto.txt"), output = folder.file("su.txt");
    writeFile(input, joinLines(repeated(block, 8 * MiB)));
    for (const int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM}) {
        fs::remove(output);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // SIGQUIT dumps core by default: none is wanted here.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::execl(MELVORA_CLI, MELVORA_CLI, "-i", input.c_str(), "-o", output.c_str(), "up",
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        // The moment the hidden file shows, the signal goes.
        bool seen = false;
        int status = 0;
        while (!seen && ::waitpid(pid, &status, WNOHANG) == 0) {
            DIR *dir = ::opendir(folder.path().c_str());
            while (const dirent *entry = dir ? ::readdir(dir) : nullptr)
                seen = seen || std::string_view(entry->d_name).starts_with(".su.txt.");
            if (dir)
                ::closedir(dir);
        }
        if (seen) {
            ::kill(pid, signal);
            ::waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(seen) << "the program ended before its temporary file showed";
        EXPECT_EQ(hiddenFiles(folder.path()), std::vector<std::string>{}) << signal;
        // SIGPIPE is ignored: the program goes on and completes the file.
        if (signal == SIGPIPE) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_TRUE(fs::exists(output));
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
            EXPECT_FALSE(fs::exists(output)) << signal;
        }
    }
}

} // namespace

namespace {

// Beyond the file size limit (ulimit -f), the write fails with a message, the old file stays as
// it was and no temporary file is left: the limit's signal would kill the program halfway.
TEST(HostileCli, FileSizeLimit)
{
    TempFolder folder;
    const std::string input = folder.file("canto.txt"), output = folder.file("su.txt"),
                      linked = folder.file("su-altro.txt");
    writeFile(input, joinLines(repeated(block, 4 * MiB)));
    const auto limited = [] {
        const rlimit limit{MiB, MiB};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const struct {
        const char *name;
        std::vector<std::string> args;
        std::string place;
    } cases[] = {
        {"new_file", {"-i", input, "-o", output, "up"}, output},
        {"file_with_other_names", {"-i", input, "-o", output, "up"}, output},
        {"in_place", {"-I", "up", output}, output},
        {"standard_output", {"-i", input, "up"}, "standard output"},
        {"whole_sheet", {"-i", input, "-o", output, "swap", "swap"}, output},
    };
    for (const auto &c : cases) {
        fs::remove(output);
        fs::remove(linked);
        if (std::string_view(c.name) != "new_file") {
            writeFile(output, "vecchio\n");
            if (std::string_view(c.name) != "standard_output")
                fs::create_hard_link(output, linked);
        }
        if (std::string_view(c.name) == "in_place")
            writeFile(output, readFile(input));
        const std::string before = fs::exists(output) ? readFile(output) : "";
        const CliRun r = runCli(folder.path(), c.args, "", limited);
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_EQ(r.signal, 0) << c.name;
        EXPECT_NE(r.err.find("melvora-cli: " + c.place + ": File too large\n"), std::string::npos)
            << c.name << ": " << r.err;
        if (std::string_view(c.name) == "new_file")
            EXPECT_FALSE(fs::exists(output));
        else
            EXPECT_TRUE(readFile(output) == before) << c.name;
        EXPECT_EQ(hiddenFiles(folder.path()), std::vector<std::string>{}) << c.name;
    }
}

// Twenty runs rewriting one file at once take turns: the file ends with every run's step, whole,
// whether each run replaces it or, having a second name, writes into it.
TEST(HostileCli, ConcurrentInPlaceRewritesTakeTurns)
{
    TempFolder folder;
    const std::string sheetFile = folder.file("s.txt");
    const Lines sheet = repeated(block, sized(MiB));
    constexpr int runs = 20;
    Lines expected = sheet;
    for (int i = 0; i < runs; ++i)
        runPass(expected, SemitoneUp);
    for (const bool linked : {false, true}) {
        writeFile(sheetFile, joinLines(sheet));
        if (linked)
            fs::create_hard_link(sheetFile, folder.file("altro.txt"));
        std::vector<pid_t> children;
        for (int i = 0; i < runs; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::execl(MELVORA_CLI, MELVORA_CLI, "-I", "up", sheetFile.c_str(),
                        static_cast<char *>(nullptr));
                ::_exit(127);
            }
            children.push_back(pid);
        }
        for (const pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << linked;
        }
        EXPECT_TRUE(readFile(sheetFile) == joinLines(expected)) << linked;
        EXPECT_EQ(fs::hard_link_count(sheetFile), linked ? 2u : 1u);
        EXPECT_EQ(hiddenFiles(folder.path()), std::vector<std::string>{}) << linked;
        fs::remove(folder.file("altro.txt"));
    }
}

// Written into a file with a second name, the text is gathered in a file with no name, not in
// memory: the program stays small whatever the size.
TEST(HostileCli, OutputWithOtherNamesInBoundedMemory)
{
#ifdef MELVORA_HOSTILE_SANITIZED
    GTEST_SKIP() << "the sanitizers' own memory would hide the program's";
#endif
    TempFolder folder;
    const std::string input = folder.file("canto.txt"), output = folder.file("su.txt");
    // Made by a child: the forked program's peak counts the memory it shares with this one.
    if (const pid_t maker = ::fork(); maker == 0) {
        writeFile(input, joinLines(repeated(block, 40 * MiB)));
        ::_exit(0);
    } else {
        ::waitpid(maker, nullptr, 0);
    }
    writeFile(output, "vecchio\n");
    fs::create_hard_link(output, folder.file("altro.txt"));
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl(MELVORA_CLI, MELVORA_CLI, "-i", input.c_str(), "-o", output.c_str(), "up",
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(usage.ru_maxrss, 24 * 1024) << "peak kB";
    EXPECT_TRUE(readFile(folder.file("altro.txt")).starts_with("Re#         La#"));
    EXPECT_GT(fs::file_size(output), 40 * MiB);
}

} // namespace
