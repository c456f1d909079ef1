// SPDX-License-Identifier: GPL-3.0-or-later
// melvora-cli songbook as a user runs it, its PDF read back as a reader of it would: poppler's
// pdftotext, pdfinfo and pdffonts.
#include "tests/support/runprogram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

using namespace melvora;

namespace fs = std::filesystem;

namespace {

#ifdef MELVORA_PDF

// Runs the command through the shell and returns everything it wrote to stdout. If popen fails the
// result is empty, and the exit status from pclose is dropped, so a failing tool yields only
// whatever it printed before it stopped.
std::string output(const std::string &command)
{
    std::string text;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// Splits on '\n' with getline, so a trailing newline adds no empty last element, and any '\r'
// stays part of its line.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Strips spaces only, not tabs; an empty or all-space line gives "". For example, "  12 " has
// first 2 and last 3, so substr(2, 2) gives "12".
std::string trimmed(const std::string &line)
{
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// Splits on any run of whitespace, so the column spacing that pdftotext -layout keeps between
// chord names is ignored.
std::vector<std::string> wordsOf(const std::string &line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Each page's lines as pdftotext lays them out, blank lines and the page number dropped.
std::vector<std::vector<std::string>> pagesOf(const fs::path &pdf)
{
    // pdftotext ends each page with a form feed, so the text is cut at each '\f'. Text after the
    // last '\f', if any, would be read as one more page.
    std::vector<std::vector<std::string>> pages;
    std::string all = output("pdftotext -layout '" + pdf.string() + "' -");
    std::size_t start = 0;
    while (start < all.size()) {
        // find returns npos when no '\f' is left; clamping it to size() makes the remaining text
        // the final page.
        const std::size_t end = std::min(all.find('\f', start), all.size());
        std::vector<std::string> lines;
        for (const std::string &line : linesOf(all.substr(start, end - start))) {
            if (!trimmed(line).empty())
                lines.push_back(line);
        }
        // The last line holds the page's number alone.
        EXPECT_FALSE(lines.empty());
        if (!lines.empty()) {
            // Pages are numbered from 1 in order, so the i-th page read must end with the line "i"
            // before that line is removed.
            EXPECT_EQ(trimmed(lines.back()), std::to_string(pages.size() + 1));
            lines.pop_back();
        }
        pages.push_back(lines);
        // Steps past the form feed so the next page does not start with it.
        start = end + 1;
    }
    return pages;
}

// "Title . . . . . 12" in the contents.
std::vector<std::pair<std::string, int>>
contentsOf(const std::vector<std::vector<std::string>> &pages)
{
    // The lazy title stops before the dot leader, which is three or more dots each optionally
    // followed by spaces, then the page number. For example, "  Canto lungo . . . . 7" gives
    // "Canto lungo" and 7.
    static const std::regex entry(R"(^\s*(.*?)\s*(?:\.\s*){3,}(\d+)\s*$)");
    std::vector<std::pair<std::string, int>> contents;
    for (const auto &page : pages) {
        // Only pages whose first line is exactly "Indice" are read. The "Indice alfabetico" page
        // has a different heading, so its rows are not taken as contents entries.
        if (page.empty() || trimmed(page.front()) != "Indice")
            continue;
        for (const std::string &line : page) {
            std::smatch m;
            if (std::regex_match(line, m, entry))
                contents.emplace_back(m[1], std::stoi(m[2]));
        }
    }
    return contents;
}

// A chord line of the songs these tests write: chord names alone.
bool isChordLine(const std::string &line)
{
    // Matches a whole line made of one or more chord names: a note from Do to Si, an optional # or
    // b, an optional m, then an optional 7. "Do        Sol       Lam    Fa" and "La Mi Fa#m"
    // match; a lyric line like "Alla tua mensa" does not.
    static const std::regex chords(R"(^\s*((Do|Re|Mi|Fa|Sol|La|Si)(#|b)?m?7?\s*)+$)");
    return std::regex_match(line, chords);
}

#endif

// Gives each test a fresh temporary directory, which holds the files it writes and the PDFs the
// program produces.
class Songbook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of a std::string.
        // The ASSERT stops the test if no directory could be made.
        std::string dir = (fs::temp_directory_path() / "melvora-songbook-cli.XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        m_dir = dir;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Creates parent directories first, so names such as "canti/pasted.txt" work. Binary mode
    // keeps "\n" unchanged.
    void write(const std::string &name, const std::string &text)
    {
        fs::create_directories((m_dir / name).parent_path());
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }

    // The --file option goes right after "songbook" and only there, so commands such as "up" get
    // no songbook option. The callback changes to m_dir, and the relative names in args rely on
    // that.
    testsupport::ProgramRun run(std::vector<std::string> args)
    {
        // The sample catalogue, whatever the user running the tests keeps in their own.
        if (args.front() == "songbook")
            args.insert(args.begin() + 1, "--file=" + std::string(MELVORA_SAMPLE_CATALOGUE));
        return testsupport::runProgram(MELVORA_CLI, m_dir, args, {},
                                       [this] { (void)::chdir(m_dir.c_str()); });
    }

    // A song of verses of pairs, chords over "Title, verse V, line L".
    void writeSong(const std::string &name, const std::string &title, int verses, int pairs)
    {
        // Layout is the title, a blank line, then verses separated by blank lines. Each pair is a
        // fixed chord line over "Title, strofa V, riga L", with V and L counted from 1. For
        // example, 14 verses of 4 pairs give 56 pairs.
        std::string text = title + "\n\n";
        for (int v = 0; v < verses; ++v) {
            if (v > 0)
                text += "\n";
            for (int p = 0; p < pairs; ++p)
                text += "Do        Sol       Lam    Fa\n" + title + ", strofa " +
                        std::to_string(v + 1) + ", riga " + std::to_string(p + 1) + "\n";
        }
        write(name, text);
    }

    fs::path m_dir;
};

#ifdef MELVORA_PDF

TEST_F(Songbook, ContentsPointToThePagesTheTitlesStartOn)
{
    // The chords are in Sol. to-key:La raises each by a tone, so Sol, Re, Mim become the La, Mi,
    // Fa#m checked below.
    write("canti/pasted.txt", "Alla tua mensa\n\n"
                              "Sol        Re       Mim\nAlla tua mensa, Signore,\n"
                              "Do          Re\nveniamo con gioia\n"
                              "Sol   Re   Sol\nTi lodiamo\n");
    writeSong("canti/lungo.txt", "Canto lungo", 14, 4);
    // A list file gives a title line and a comment line, then songs by path or by catalogue code,
    // each with its options. C031 and C002 come from the sample catalogue that run() adds.
    write("messa.txt", "Titolo: Messa di prova\n"
                       "# ingresso\n"
                       "canti/pasted.txt to-key:La\n"
                       "C031 capo:3\n"
                       "canti/lungo.txt\n"
                       "C002\n");
    const auto r = run({"songbook", "messa.txt", "-o", "messa.pdf"});
    // Status is checked first so a failure shows the program's stderr.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const std::string info = output("pdfinfo '" + (m_dir / "messa.pdf").string() + "'");
    EXPECT_NE(info.find("Title:           Messa di prova"), std::string::npos) << info;
    // pdfinfo prints the page size with its paper name in parentheses.
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const std::string fonts = output("pdffonts '" + (m_dir / "messa.pdf").string() + "'");
    const std::vector<std::string> fontLines = linesOf(fonts);
    ASSERT_GT(fontLines.size(), 2u) << fonts;
    // pdffonts prints two header lines before one row per font. Each row must contain " yes ",
    // which is how pdffonts marks embedding, though the check accepts a "yes" in any column of the
    // row.
    for (std::size_t i = 2; i < fontLines.size(); ++i)
        EXPECT_NE(fontLines[i].find(" yes "), std::string::npos)
            << "not embedded: " << fontLines[i];

    const auto pages = pagesOf(m_dir / "messa.pdf");
    ASSERT_GE(pages.size(), 6u);
    EXPECT_EQ(trimmed(pages[0][0]), "Messa di prova");
    const auto contents = contentsOf(pages);
    const std::vector<std::string> titles{"Alla tua mensa", "Lodate Dio, voi popoli", "Canto lungo",
                                          "Ave Maria"};
    ASSERT_EQ(contents.size(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(contents[i].first, titles[i]);
        ASSERT_LE(std::size_t(contents[i].second), pages.size());
        // Contents page numbers count from 1, so entry n names pages[n - 1], whose first line must
        // be that title.
        EXPECT_EQ(trimmed(pages[std::size_t(contents[i].second - 1)].front()), titles[i])
            << "the contents give page " << contents[i].second;
    }
    // Title, key, diagrams' names, then chords over lyrics, line by line.
    const auto &mensa = pages[std::size_t(contents[0].second - 1)];
    // The line after the title gives the key reached by to-key, and the next line lists the chord
    // diagrams' names.
    EXPECT_EQ(trimmed(mensa[1]), "Tonalità: La maggiore");
    EXPECT_EQ(wordsOf(mensa[2]), (std::vector<std::string>{"La", "Mi", "Fa#m", "Re"}));
    EXPECT_EQ(mensa[3], "La         Mi       Fa#m");
    EXPECT_EQ(mensa[4], "Alla tua mensa, Signore,");
    const auto &lodate = pages[std::size_t(contents[1].second - 1)];
    EXPECT_NE(lodate[2].find("Capotasto al 3° tasto"), std::string::npos) << lodate[2];

    // The long song breaks between pairs: no chord line ends a page it goes on from.
    for (std::size_t p = std::size_t(contents[2].second - 1); p + 1 < pages.size(); ++p) {
        if (trimmed(pages[p + 1].front()) == "Ave Maria")
            break;
        EXPECT_FALSE(isChordLine(pages[p].back())) << "page " << p + 1 << ": " << pages[p].back();
    }
}

TEST_F(Songbook, TheWordsOnlyEditionKeepsTheContentsAndDropsChordsKeysAndDiagrams)
{
    writeSong("a.txt", "Primo canto", 2, 3);
    writeSong("b.txt", "Secondo canto", 2, 3);
    // Both editions use the same songs and options. The words-only one adds --lyrics and an A5
    // --paper given after the songs, so options may follow songs.
    const auto withChords = run({"songbook", "-o", "con.pdf", "a.txt", "to-key:Re", "b.txt"});
    ASSERT_EQ(withChords.status, 0) << withChords.err;
    const auto words = run({"songbook", "--lyrics", "-o", "testo.pdf", "a.txt", "to-key:Re",
                            "b.txt", "--paper", "a5"});
    ASSERT_EQ(words.status, 0) << words.err;
    const auto pages = pagesOf(m_dir / "testo.pdf");
    // Entries and page numbers must match even though the paper size differs between the two
    // files.
    EXPECT_EQ(contentsOf(pages), contentsOf(pagesOf(m_dir / "con.pdf")));
    for (const auto &page : pages) {
        for (const std::string &line : page) {
            EXPECT_FALSE(isChordLine(line)) << line;
            EXPECT_EQ(line.find("Tonalità"), std::string::npos) << line;
        }
    }
    // The third line of the first page names the edition.
    EXPECT_EQ(trimmed(pages[0][2]), "Solo testo");
    EXPECT_NE(output("pdfinfo '" + (m_dir / "testo.pdf").string() + "'").find("(A5)"),
              std::string::npos);
}

TEST_F(Songbook, ALongBookEndsWithAnIndexOfTitlesAndFirstLines)
{
    std::string list;
    // The titles run from "Canto Z" down to "Canto F" ('Z' - 20), so the list order is the reverse
    // of alphabetical order.
    for (int i = 0; i < 21; ++i) {
        const std::string name = "canto" + std::to_string(i) + ".txt";
        writeSong(name, "Canto " + std::string(1, char('Z' - i)), 1, 2);
        list += name + "\n";
    }
    write("lista.txt", list);
    const auto r = run({"songbook", "--share-pages", "lista.txt", "-o", "libro.pdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto pages = pagesOf(m_dir / "libro.pdf");
    const auto contents = contentsOf(pages);
    // Twenty-one songs plus the entry for the alphabetical index itself.
    ASSERT_EQ(contents.size(), 22u);
    EXPECT_EQ(contents.back().first, "Indice alfabetico");
    const auto &index = pages[std::size_t(contents.back().second - 1)];
    EXPECT_EQ(trimmed(index.front()), "Indice alfabetico");
    // The first row after the heading must be the alphabetically first title, "Canto F" (7
    // characters), even though it was listed last.
    EXPECT_EQ(trimmed(index[1]).substr(0, 7), "Canto F") << "sorted";
    // Short songs share pages when asked.
    EXPECT_LT(pages.size(), 15u);
}

#endif

TEST_F(Songbook, NamesEveryProblemWithItsLineAndWritesNothing)
{
    write("a.txt", "Re  La\nScende la sera\n");
    write("solo.txt", "Titolo\n\nsolo parole\n");
    write("lista.txt", "Titolo: Prova\n"
                       "a.txt\n"
                       "manca.txt up:2\n"
                       "Z999\n"
                       "a.txt up:12\n"
                       "solo.txt to-key:Sol\n");
    // A file already at the output path must be left exactly as it was, and no ".tmp" file may
    // remain.
    write("libro.pdf", "old");
    const auto r = run({"songbook", "lista.txt", "-o", "libro.pdf"});
    EXPECT_EQ(r.status, 2);
#ifdef MELVORA_PDF
    EXPECT_EQ(r.err, "melvora-cli: lista.txt:3: manca.txt: No such file or directory\n"
                     "melvora-cli: lista.txt:4: Z999: no song of the catalogue has this code\n"
                     "melvora-cli: lista.txt:5: a.txt: 'up:12': step count must be from 1 to 10\n"
                     "melvora-cli: lista.txt:6: solo.txt: 'to-key:Sol': no chord found: no key "
                     "to move from\n");
#else
    // Without PDF support the songbook command fails with this single message before reading the
    // list.
    EXPECT_EQ(r.err,
              "melvora-cli: songbook: this melvora-cli is built without Qt and writes no PDF\n");
#endif
    std::ifstream old(m_dir / "libro.pdf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
    EXPECT_FALSE(fs::exists(m_dir / "libro.pdf.tmp"));
}

TEST_F(Songbook, RefusesWhatIsNoBook)
{
    write("a.txt", "Re  La\nScende la sera\n");
    // Each case must exit with status 2, report its message, and create no x.pdf. Cases starting
    // with "songbook" also get the --file option inserted after it.
    const struct {
        const char *name;
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {"no song", {"songbook", "-o", "x.pdf"}, "no song given"},
        {"a command first", {"songbook", "-o", "x.pdf", "up:2", "a.txt"}, "comes before any song"},
        {"no such paper", {"songbook", "--paper=B5", "a.txt"}, "no paper named 'B5'"},
        {"an option of another command", {"songbook", "-i", "a.txt", "a.txt"}, "not for songbook"},
        {"songbook's option elsewhere", {"up", "--lyrics", "a.txt"}, "is for songbook"},
    };
    for (const auto &c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(m_dir / "x.pdf")) << c.name;
    }
}

} // namespace
