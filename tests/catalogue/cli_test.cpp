// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/catalogue/tempfile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

using namespace melvora;

namespace {

// status stays -1 unless the shell exited normally. out and err hold the bytes the command wrote
// to standard output and standard error.
struct CliRun {
    int status = -1;
    std::string out, err;
};

// Single-quotes a word for the shell. Each embedded quote becomes '\'', which closes the quotes,
// adds an escaped quote and reopens them. For example, it's becomes 'it'\''s'.
std::string quoted(const std::string &word)
{
    std::string result = "'";
    for (const char c : word)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Reads the whole file in binary mode, so bytes beyond ASCII and any line ends reach the
// comparisons unchanged.
std::string contents(const std::string &path)
{
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// Runs the "catalogue" command of the program with every argument quoted. Standard input comes
// from inputPath, which defaults to /dev/null so that no run waits on the terminal. Both output
// streams go to files, which are read back and deleted.
CliRun runCli(const std::vector<std::string> &args, const std::string &inputPath = "/dev/null")
{
    // Per process: CTest runs each test case as a process of its own, side by side.
    const std::string base = testing::TempDir() + "melvora_cli_" + std::to_string(::getpid());
    const std::string outPath = base + "_out.txt";
    const std::string errPath = base + "_err.txt";
    std::string command = quoted(MELVORA_CLI) + " catalogue";
    for (const std::string &arg : args)
        command += " " + quoted(arg);
    command += " <" + quoted(inputPath) + " >" + quoted(outPath) + " 2>" + quoted(errPath);
    const int raw = std::system(command.c_str());
    CliRun run;
    // WEXITSTATUS means something only after a normal exit, so a run ended by a signal reports -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = contents(outPath);
    run.err = contents(errPath);
    // Runs within one process reuse these two names one after another, so the files are removed
    // after each run.
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

// The fixture folder macro is a string literal ending in a slash, so each file name is joined to
// it at compile time.
const std::string fixture = MELVORA_FIXTURES_DIR "crd.txt";
const std::string legacy = MELVORA_FIXTURES_DIR "legacy.txt";
const std::string badCount = MELVORA_FIXTURES_DIR "badcount.txt";
const std::string sameTitle = MELVORA_FIXTURES_DIR "sametitle.txt";

// Builds the expected view of one song in sametitle.txt. It has zero counts, no notes, and the
// given text lines after the "-- Testo" heading.
std::string alleluiaView(const std::string &author, const std::string &code, const std::string &use,
                         const std::string &text)
{
    return "Titolo: Alleluia\nAutore: " + author + "\nCodice: " + code +
           "\nSpartiti: 0.\nMidi: 0.\nKaraoke: 0.\nMp3: 0.\nUso: " + use +
           "\n-- Notizie\n-- Testo\n" + text;
}

// Expected printout of song A017: one labelled line per field, then the notes under "-- Notizie"
// and the chord and lyric lines under "-- Testo".
const std::string eveningSong = "Titolo: Canto della sera\n"
                                "Autore: Coro Esempio\n"
                                "Codice: A017\n"
                                "Spartiti: 2.\n"
                                "Midi: 3.\n"
                                "Karaoke: 0.\n"
                                "Mp3: 1.\n"
                                "Uso: 002 011\n"
                                "-- Notizie\n"
                                "Testo e musica: esempio.\n"
                                "Tonalita': Re maggiore.\n"
                                "-- Testo\n"
                                "Re          La\n"
                                "Scende la sera sul mare\n"
                                "Sol         Re\n"
                                "e il cielo si fa blu\n";

// The UTF-8 text the program must print for the song in legacy.txt. The file's bytes are what the
// case names call cp1252.
const std::string legacyView = "Titolo: Perch\xc3\xa9\n"
                               "Autore: Niccol\xc3\xb2\n"
                               "Codice: L1\n"
                               "Spartiti: 0.\nMidi: 2.\nKaraoke: 0.\nMp3: 0.\n"
                               "Uso: 018\n"
                               "-- Notizie\n"
                               "Nota: \xc3\xa8 cos\xc3\xac.\n"
                               "-- Testo\n"
                               "Fa\nPerch\xc3\xa9\n";

// One invocation with its expected exit status and the exact bytes of both output streams.
struct CliCase {
    const char *name;
    std::vector<std::string> args;
    int status;
    std::string out, err;
};

// Exit status 0 means found, 1 means nothing found, and 2 means the file or a count could not be
// read. Lists come in file order. By-author and code lookups compare the exact case. A "Title
// [Author]" entry gives the same view as the bare title. A bare title shared by several songs
// prints the last song's fields with every song's text joined. The totals caption puts midi before
// spartiti. A count error fails "totals" but not the lists. Options may come before or after the
// query, and "--" lets a key start with a dash.
const CliCase cliCases[] = {
    {"titles_in_file_order",
     {"-f", fixture, "titles"},
     0,
     "Canto della sera [Coro Esempio]\nPerch\xc3\xa9 [Niccol\xc3\xb2]\nAlba [coro esempio]\n",
     ""},
    {"authors_first_spelling", {"-f", fixture, "authors"}, 0, "Coro Esempio\nNiccol\xc3\xb2\n", ""},
    {"codes", {"-f", fixture, "codes"}, 0, "A017\nB2\nC3\n", ""},
    {"by_author_exact_case",
     {"-f", fixture, "by-author", "coro esempio"},
     0,
     "Alba [coro esempio]\n",
     ""},
    {"totals_caption",
     {"-f", fixture, "totals"},
     0,
     "3 canti - 4 midi - 0 karaoke - 3 spartiti - 1 mp3\n",
     ""},
    {"title_bare", {"-f", fixture, "title", "Canto della sera"}, 0, eveningSong, ""},
    {"title_entry_is_cut",
     {"-f", fixture, "title", "Canto della sera [Coro Esempio]"},
     0,
     eveningSong,
     ""},
    {"code", {"-f", fixture, "code", "A017"}, 0, eveningSong, ""},
    {"title_entry_names_one_of_equal_titles",
     {"-f", sameTitle, "title", "Alleluia [Coro B]"},
     0,
     alleluiaView("Coro B", "B1", "046", "Re\nAlleluia B\n"),
     ""},
    {"bare_title_reads_every_song_of_it",
     {"-f", sameTitle, "title", "Alleluia"},
     0,
     alleluiaView("Coro B", "B1", "046", "Do\nAlleluia A\nRe\nAlleluia B\n"),
     ""},
    {"sheet_after_code_lookup",
     {"-f", fixture, "sheet", "A017"},
     0,
     "\nCanto della sera [Coro Esempio]\n\n\nRe          La\nScende la sera sul mare\n"
     "Sol         Re\ne il cielo si fa blu\n",
     ""},
    // Nothing found: a message and nothing on standard output, which may feed a sheet command.
    {"code_not_found",
     {"-f", fixture, "code", "a017"},
     1,
     "",
     "melvora-cli: no song with code a017.\n"},
    {"sheet_not_found",
     {"-f", fixture, "sheet", "NOPE"},
     1,
     "",
     "melvora-cli: no song with code NOPE.\n"},
    {"title_not_found",
     {"-f", fixture, "title", "Canto del mattino [Coro]"},
     1,
     "",
     "melvora-cli: no song with title Canto del mattino [Coro].\n"},
    {"unknown_author",
     {"-f", fixture, "by-author", "Nessuno"},
     1,
     "",
     "melvora-cli: no song by author Nessuno.\n"},
    {"empty_title_runs_no_lookup",
     {"-f", fixture, "title", ""},
     1,
     "",
     "melvora-cli: no song with title (empty).\n"},
    {"legacy_file_shown_as_utf8", {"-f", legacy, "code", "L1"}, 0, legacyView, ""},
    {"utf8_argument_finds_cp1252_title",
     {"-f", legacy, "title", "Perch\xc3\xa9"},
     0,
     legacyView,
     ""},
    {"utf8_argument_finds_cp1252_author",
     {"-f", legacy, "by-author", "Niccol\xc3\xb2"},
     0,
     "Perch\xc3\xa9 [Niccol\xc3\xb2]\n",
     ""},
    {"long_file_option",
     {"--file", fixture, "code", "NOPE"},
     1,
     "",
     "melvora-cli: no song with code NOPE.\n"},
    {"missing_file",
     {"-f", fixture + ".none", "titles"},
     2,
     "",
     "melvora-cli: " + fixture + ".none: No such file or directory\n"},
    {"folder_instead_of_file",
     {"-f", MELVORA_FIXTURES_DIR, "codes"},
     2,
     "",
     "melvora-cli: " MELVORA_FIXTURES_DIR ": Is a directory\n"},
    {"invalid_count",
     {"-f", badCount, "totals"},
     2,
     "",
     "melvora-cli: " + badCount + ": 'due' is not a valid integer value\n"},
    {"lists_work_despite_invalid_count", {"-f", badCount, "codes"}, 0, "U1\nD2\n", ""},
    // The options of every melvora-cli command, in any order and form.
    {"file_option_with_equals", {"--file=" + fixture, "codes"}, 0, "A017\nB2\nC3\n", ""},
    {"file_option_attached", {"-f" + fixture, "codes"}, 0, "A017\nB2\nC3\n", ""},
    {"file_option_after_the_query", {"codes", "-f", fixture}, 0, "A017\nB2\nC3\n", ""},
    {"file_option_after_the_argument", {"code", "A017", "--file", fixture}, 0, eveningSong, ""},
    {"argument_starting_with_a_dash",
     {"-f", fixture, "title", "-Canto"},
     1,
     "",
     "melvora-cli: no song with title -Canto.\n"},
    {"argument_after_double_dash",
     {"-f", fixture, "title", "--", "-Canto"},
     1,
     "",
     "melvora-cli: no song with title -Canto.\n"},
};

TEST(CatalogueCli, Queries)
{
    // Each case starts a process of its own, and the case name goes with every failure so the
    // failing row can be found.
    for (const auto &c : cliCases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
    }
}

TEST(CatalogueCli, CatalogueFromStandardInput)
{
    // "-f -" reads the catalogue from standard input, which runCli fills from the fixture. The
    // option also comes after the query here.
    const CliRun run = runCli({"codes", "-f", "-"}, fixture);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "A017\nB2\nC3\n");
}

// Through bash, for its pipes and process substitution: standard output and the exit status.
std::pair<std::string, int> bashRun(const std::string &command)
{
    // popen hands the string to the shell, which starts bash on the quoted command. Standard error
    // is dropped, so only standard output and the exit status are compared.
    std::FILE *pipe = ::popen(("bash -c " + quoted(command) + " 2>/dev/null").c_str(), "r");
    std::string out;
    char buffer[4096];
    // fread returns 0 at the end of the pipe, which ends the loop.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    // pclose returns the wait status of the shell, decoded below as in runCli.
    const int raw = ::pclose(pipe);
    return {out, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

// A pipe or process substitution is read as the file is, however many times the query reads the
// catalogue: the totals read it twice, a title is looked up in both encodings.
TEST(CatalogueCli, CatalogueFromAPipe)
{
    // For each query, the run on the named file is the reference. A pipe on standard input and a
    // process substitution named by -f must match its output and succeed.
    const std::string cli = quoted(MELVORA_CLI);
    for (const std::vector<std::string> &query :
         {std::vector<std::string>{"totals"}, {"title", "Canto della sera"}}) {
        // The lambda builds "-f FILE" followed by the query words, and is called at once.
        const CliRun fromFile = runCli([&] {
            std::vector<std::string> args{"-f", fixture};
            args.insert(args.end(), query.begin(), query.end());
            return args;
        }());
        // A failed reference run would make the comparisons below meaningless, so the test stops
        // there.
        ASSERT_EQ(fromFile.status, 0) << fromFile.err;
        std::string words;
        for (const std::string &word : query)
            words += " " + quoted(word);
        const std::pair<std::string, int> piped =
            bashRun("cat " + quoted(fixture) + " | " + cli + " catalogue -f -" + words);
        EXPECT_EQ(piped, std::pair(fromFile.out, 0)) << query.front();
        const std::pair<std::string, int> substituted =
            bashRun(cli + " catalogue" + words + " -f <(cat " + quoted(fixture) + ")");
        EXPECT_EQ(substituted, std::pair(fromFile.out, 0)) << query.front();
    }
}

TEST(CatalogueCli, HelpGoesToStandardOutput)
{
    // "--help" on its own, and "-h" after a complete query, must both print the usage on standard
    // output and succeed.
    for (const auto &args : {std::vector<std::string>{"--help"}, {"-f", fixture, "codes", "-h"}}) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.starts_with("usage: melvora-cli catalogue")) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST(CatalogueCli, UsageErrors)
{
    // Each argument list is paired with the start of its expected message.
    const std::pair<std::vector<std::string>, std::string> wrong[] = {
        {{}, "no query given"},
        {{"-f", fixture}, "no query given"},
        {{"songs"}, "unknown query 'songs'"},
        {{"title"}, "query 'title' needs its KEY"},
        {{"titles", "extra"}, "unexpected 'extra' after the query"},
        {{"-f"}, "option -f needs a file name"},
        {{"code", "A", "B"}, "unexpected 'B' after the query"},
        {{"--file=", "codes"}, "option --file needs a file name"},
        {{"-f", fixture, "-f", fixture, "codes"}, "option -f given twice"},
        {{"-o", "out.txt", "codes"}, "option -o is not for catalogue"},
        {{"codes", "--size"}, "unknown option '--size'"},
    };
    // Every usage error exits with status 2, prints nothing on standard output, and puts its
    // message and then the usage line on standard error. The message is checked by prefix only.
    for (const auto &[args, message] : wrong) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("melvora-cli: " + message)) << run.err;
        EXPECT_NE(run.err.find("usage: melvora-cli catalogue [-f|--file FILE] QUERY"),
                  std::string::npos);
    }
}

} // namespace
