// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/cataloguefile.h"
#include "tests/catalogue/tempfile.h"
#include "tests/support/resultof.h"

#include <cerrno>
#include <map>
#include <vector>

using namespace melvora;
using namespace melvora::testsupport;

namespace {

using Lines = std::vector<std::string>;

// Puts lineEnd after every line, the last included.
std::string joined(const Lines &lines, const std::string &lineEnd = "\n")
{
    std::string text;
    for (const std::string &line : lines)
        text += line + lineEnd;
    return text;
}

// Every default is a valid field, so a test sets only the fields it is about.
struct Record {
    std::string title = "Titolo";
    std::string author = "Autore";
    std::string code = "C01";
    Lines counts = {"Spartiti: 0.", "Midi: 0.", "Karaoke: 0.", "Mp3: 0."};
    Lines notes{};
    std::string use{};
    Lines text{};
};

Lines recordLines(const Record &r)
{
    Lines lines = {"-Titolo", r.title, "x", r.author, "x", r.code, "x", "x", "x"};
    lines.insert(lines.end(), r.counts.begin(), r.counts.end());
    lines.push_back("x");
    lines.insert(lines.end(), r.notes.begin(), r.notes.end());
    lines.insert(lines.end(), {"-Uso", r.use, "x"});
    lines.insert(lines.end(), r.text.begin(), r.text.end());
    lines.push_back(":Canti");
    return lines;
}

// Records follow one another with nothing in between.
std::string catalogue(const std::vector<Record> &records)
{
    std::string text;
    for (const Record &r : records)
        text += joined(recordLines(r));
    return text;
}

// Lists the fields in SongView's order: matches, title, author, code, the four count lines, notes,
// use and text.
SongView viewOf(const Record &r, int matches = 1)
{
    return {matches,     r.title,     r.author, r.code, r.counts[0], r.counts[1],
            r.counts[2], r.counts[3], r.notes,  r.use,  r.text};
}

// Markers stand on lines nobody reads, so a reader that searches instead of counting trips.
const Lines workedExample = {
    "-Titolo",
    "Canto della sera",
    "-Titolo",
    "Coro Esempio",
    "x",
    "A017",
    "x",
    "x",
    "x",
    "Spartiti: 2.",
    "Midi: 3.",
    "Karaoke: 0.",
    "Mp3: 1.",
    "-Uso",
    "Testo e musica: esempio.",
    "Tonalita': Re maggiore.",
    "-Uso",
    "002 011",
    ":Canti",
    "Re          La",
    "Scende la sera sul mare",
    "Sol         Re",
    "e il cielo si fa blu",
    ":Canti",
};

// The lines skipped by position hold markers: the second "-Titolo", the first "-Uso" and the first
// ":Canti". The notes still end only at the second "-Uso". The line after the use is skipped, and
// the text runs to the next ":Canti".
const SongView workedView = {
    1,
    "Canto della sera",
    "Coro Esempio",
    "A017",
    "Spartiti: 2.",
    "Midi: 3.",
    "Karaoke: 0.",
    "Mp3: 1.",
    {"Testo e musica: esempio.", "Tonalita': Re maggiore."},
    "002 011",
    {"Re          La", "Scende la sera sul mare", "Sol         Re", "e il cielo si fa blu"}};

TEST(Scans, WorkedExampleWithEveryLineEnd)
{
    // Each variant is the same record with other line ends or surroundings. All of them must give
    // the same list, totals and views.
    const struct {
        const char *name;
        std::string bytes;
    } variants[] = {
        {"lf", joined(workedExample)},
        {"crlf", joined(workedExample, "\r\n")},
        {"no_final_break", joined(workedExample).substr(0, joined(workedExample).size() - 1)},
        {"heading_and_blank_lines_around", "Canti di prova\n\n" + joined(workedExample) + "\n\n"},
        {"ctrl_z_hides_what_follows", joined(workedExample) + "\x1a" + joined(workedExample)},
    };
    // The heading and blank lines stand outside any record, and the copy after 0x1a must never be
    // read, so exactly one record is seen each time.
    for (const auto &v : variants) {
        TempFile file(v.bytes);
        EXPECT_EQ(valueOf(listScan(file.path())),
                  (ListScanResult{{"Canto della sera [Coro Esempio]"}, {"Coro Esempio"}, {"A017"}}))
            << v.name;
        EXPECT_EQ(valueOf(countScan(file.path())), (CountTotals{2, 3, 0, 1})) << v.name;
        EXPECT_EQ(valueOf(titleLookup(file.path(), "Canto della sera")), workedView) << v.name;
        EXPECT_EQ(valueOf(codeLookup(file.path(), "A017")), workedView) << v.name;
    }
}

TEST(Scans, FilesWithoutRecords)
{
    // A record starts only at a line that is exactly "-Titolo" and comes before any 0x1a. So the
    // invalid "Spartiti: z." is never read, and the totals stay zero.
    const struct {
        const char *name;
        std::string bytes;
    } files[] = {
        {"empty", ""},
        {"blank_lines", "\n\n\n"},
        {"marker_with_trailing_blank", "-Titolo \nT\nx\nA\nx\nC\nx\nx\nx\nSpartiti: z.\n:Canti\n"},
        {"marker_in_other_case", "-titolo\nT\nx\nA\nx\nC\n:Canti\n"},
        {"marker_after_ctrl_z", "\x1a-Titolo\nT\n"},
    };
    for (const auto &f : files) {
        TempFile file(f.bytes);
        EXPECT_EQ(valueOf(listScan(file.path())), ListScanResult{}) << f.name;
        EXPECT_EQ(valueOf(countScan(file.path())), CountTotals{}) << f.name;
    }
}

TEST(Scans, AuthorsMetFirstKeepTheirSpelling)
{
    // The first four authors differ only in case, and the last one has a trailing blank.
    TempFile file(catalogue({{.title = "Uno", .author = "Coro Esempio", .code = "A1"},
                             {.title = "Due", .author = "CORO ESEMPIO", .code = "A2"},
                             {.title = "Tre", .author = "Altro", .code = "A3"},
                             {.title = "Quattro", .author = "coro esempio", .code = "A4"},
                             {.title = "Cinque", .author = "Coro Esempio", .code = "A5"},
                             {.title = "Sei", .author = "Coro Esempio ", .code = "A6"}}));
    const ListScanResult all = valueOf(listScan(file.path()));
    // Authors that differ only in case are listed once, in the spelling met first. The trailing
    // blank makes "Coro Esempio " a separate author.
    EXPECT_EQ(all.authors, (Lines{"Coro Esempio", "Altro", "Coro Esempio "}));
    EXPECT_EQ(all.codes, (Lines{"A1", "A2", "A3", "A4", "A5", "A6"}));
    // The by-author scan matches the exact case, returns no author list, and gives each match as
    // "Title [Author]" with its code.
    EXPECT_EQ(valueOf(listScanByAuthor(file.path(), "Coro Esempio")),
              (ListScanResult{{"Uno [Coro Esempio]", "Cinque [Coro Esempio]"}, {}, {"A1", "A5"}}));
    EXPECT_EQ(valueOf(listScanByAuthor(file.path(), "CORO ESEMPIO")).codes, Lines{"A2"});
    EXPECT_EQ(valueOf(listScanByAuthor(file.path(), "Nessuno")), ListScanResult{});
}

TEST(Scans, EqualTitlesAndCodesListedEachTime)
{
    TempFile file(catalogue({{.title = "Ave", .author = "A", .code = "X"},
                             {.title = "Ave", .author = "A", .code = "X"}}));
    // Repeated titles and codes appear once per record, while the author list holds each author
    // once.
    EXPECT_EQ(valueOf(listScan(file.path())),
              (ListScanResult{{"Ave [A]", "Ave [A]"}, {"A"}, {"X", "X"}}));
}

TEST(Scans, CountTotalsAndTheFirstInvalidCount)
{
    // The number is read after "Label: " and up to the period, and text after the period is
    // ignored, so "Midi: 12. (2 voci)" counts 12. "Karaoke: 0" without a period and "Note. Mp3:
    // 3." with text before the label are accepted.
    const Record a{.code = "A",
                   .counts = {"Spartiti: 1.", "Midi: 12. (2 voci)", "Karaoke: 0", "Note. Mp3: 3."}};
    const Record b{.code = "B", .counts = {"Spartiti: 2.", "Midi: 1.", "Karaoke: 4.", "Mp3: 0."}};
    TempFile good(catalogue({a, b}));
    // Each total is the sum of both records: 1+2, 12+1, 0+4 and 3+0.
    EXPECT_EQ(valueOf(countScan(good.path())), (CountTotals{3, 13, 4, 3}));

    // The second record's count lines are lines 28 to 31.
    const struct {
        const char *name;
        Lines counts;
        std::string message;
        std::size_t line;
    } invalid[] = {
        {"score_without_blank", {"Spartiti:3.", "Midi: 0.", "Karaoke: 0.", "Mp3: 0."}, "''", 28},
        {"midi_trailing_blank",
         {"Spartiti: 0.", "Midi: 3 .", "Karaoke: 0.", "Mp3: 0."},
         "'3 '",
         29},
        {"karaoke_word", {"Spartiti: 0.", "Midi: 0.", "Karaoke: due.", "Mp3: 0."}, "'due'", 30},
        {"mp3_empty", {"Spartiti: 0.", "Midi: 0.", "Karaoke: 0.", "Mp3: ."}, "''", 31},
        {"lines_swapped", {"Midi: 0.", "Spartiti: 0.", "Karaoke: 0.", "Mp3: 0."}, "''", 28},
    };
    for (const auto &c : invalid) {
        TempFile file(catalogue({a, {.title = "Rotto", .counts = c.counts}, b}));
        const Result<CountTotals> totals = countScan(file.path());
        ASSERT_FALSE(totals) << c.name;
        // A bad count is a Malformed error with errno 0, placed at path:line, and the error
        // message quotes the text found. A missing label leaves that text empty, as with swapped
        // lines.
        EXPECT_EQ(totals.error(),
                  (Error{ErrorKind::Malformed, c.message + " is not a valid integer value",
                         file.path() + ":" + std::to_string(c.line), 0}))
            << c.name;
        // invalidCountPlace names the title and line of the first bad count. It gives nothing for
        // a file with valid counts, and nothing for a missing file.
        EXPECT_EQ(invalidCountPlace(file.path()), (CountErrorPlace{"Rotto", c.line})) << c.name;
    }
    EXPECT_EQ(invalidCountPlace(good.path()), std::nullopt);
    EXPECT_EQ(invalidCountPlace(good.path() + ".none"), std::nullopt);
}

TEST(Scans, TitleLookupReadsEveryMatch)
{
    const Record first{.title = "Ave",
                       .author = "Primo",
                       .code = "P1",
                       .counts = {"Spartiti: 1.", "Midi: 1.", "Karaoke: 1.", "Mp3: 1."},
                       .notes = {"nota prima"},
                       .use = "023",
                       .text = {"Do", "A-ve"}};
    const Record other{.title = "Altro", .author = "X", .code = "Q", .text = {"Re", "la la"}};
    const Record second{.title = "Ave",
                        .author = "Secondo",
                        .code = "S2",
                        .notes = {"nota seconda", "altra"},
                        .use = "046",
                        .text = {"Sol", "Ma-ri-a"}};
    TempFile file(catalogue({first, other, second}));
    // With two matches, notes and text are joined in file order, and every other field comes from
    // the last match.
    SongView expected = viewOf(second, 2);
    expected.notes = {"nota prima", "nota seconda", "altra"};
    expected.text = {"Do", "A-ve", "Sol", "Ma-ri-a"};
    EXPECT_EQ(valueOf(titleLookup(file.path(), "Ave")), expected);
    EXPECT_EQ(valueOf(titleLookup(file.path(), "Altro")), viewOf(other));
    // Title keys match the exact case, and a "Title [Author]" entry is no title key.
    EXPECT_EQ(valueOf(titleLookup(file.path(), "ave")), SongView{});
    EXPECT_EQ(valueOf(titleLookup(file.path(), "Ave [Primo]")), SongView{});
}

TEST(Scans, TitleEntryLookupKeepsSongsOfOneTitleApart)
{
    const Record a{.title = "Alleluia", .author = "Coro A", .code = "A1", .text = {"Do", "a"}};
    const Record b{.title = "Alleluia", .author = "Coro B", .code = "B1", .text = {"Re", "b"}};
    const Record again{.title = "Alleluia", .author = "Coro A", .code = "A2", .text = {"Mi"}};
    TempFile file(catalogue({a, b, again}));
    // The entry picks records by title and author together. The optional index picks among equal
    // entries, counting from 0.
    EXPECT_EQ(valueOf(titleEntryLookup(file.path(), "Alleluia [Coro B]")), viewOf(b));
    EXPECT_EQ(valueOf(titleEntryLookup(file.path(), "Alleluia [Coro A]")), viewOf(a));
    EXPECT_EQ(valueOf(titleEntryLookup(file.path(), "Alleluia [Coro A]", 1)), viewOf(again));
    EXPECT_EQ(valueOf(titleEntryLookup(file.path(), "Alleluia [Coro A]", 2)), SongView{});
    EXPECT_EQ(valueOf(titleEntryLookup(file.path(), "Alleluia")), SongView{});
    EXPECT_EQ(valueOf(titleEntryLookup(file.path(), "Alleluia [Coro C]")), SongView{});
}

TEST(Scans, ListedTitlesTellRecordsOfOneEntryApart)
{
    const struct {
        const char *name;
        Lines entries, codes, shown;
    } cases[] = {
        {"unique entries stay as they are",
         {"Ave [P]", "Ave [Q]"},
         {"1", "1"},
         {"Ave [P]", "Ave [Q]"}},
        {"shared entry named by code",
         {"Lodate Dio [Coro]", "Salve [X]", "Lodate Dio [Coro]"},
         {"C045", "S1", "C046"},
         {"Lodate Dio [Coro] (C045)", "Salve [X]", "Lodate Dio [Coro] (C046)"}},
        {"repeated code: by place",
         {"Ave [P]", "Ave [P]", "Ave [P]"},
         {"A1", "A2", "A1"},
         {"Ave [P] (1)", "Ave [P] (2)", "Ave [P] (3)"}},
        {"empty code: by place",
         {"Ave [P]", "Ave [P]"},
         {"", "A2"},
         {"Ave [P] (1)", "Ave [P] (2)"}},
    };
    for (const auto &c : cases) {
        // listedTitles takes the entries and codes of a list scan. An entry shared by several
        // records is shown with its code when their codes are all distinct and nonempty, and
        // otherwise with its 1-based place among that entry. An entry that is not shared is shown
        // as it stands.
        const std::vector<ListedTitle> listed = listedTitles({c.entries, {}, c.codes});
        ASSERT_EQ(listed.size(), c.entries.size()) << c.name;
        std::map<std::string, std::size_t> seen;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].shown, c.shown[i]) << c.name;
            EXPECT_EQ(listed[i].entry, c.entries[i]) << c.name;
            EXPECT_EQ(listed[i].code, c.codes[i]) << c.name;
            // occurrence counts the earlier records with the same entry, starting at 0, which is
            // what the index of titleEntryLookup takes.
            EXPECT_EQ(listed[i].occurrence, seen[c.entries[i]]++) << c.name;
        }
    }
}

TEST(Scans, TitleLookupStartsAtATextLineEqualToTheKey)
{
    // The text line "Gloria" opens a false record whose reading swallows the real one's title.
    const Record hymn{.title = "Inno",
                      .code = "I1",
                      .text = {"Do", "Gloria", "Re", "Autore finto", "Mi", "Codice finto"}};
    const Record gloria{.title = "Gloria", .author = "Vero", .code = "G1", .use = "036"};
    TempFile file(catalogue({hymn, gloria}));
    // Fields are read at fixed offsets from the matching line: author +2, code +4, counts +8 to
    // +11, then the notes after one skipped line until "-Uso". This puts the real title line
    // inside the false record. The reading then goes on past it, so it never counts as a second
    // match, and matches stays 1.
    const SongView expected = {
        1,
        "Gloria",
        "Autore finto",
        "Codice finto",
        "x",
        "Vero",
        "x",
        "G1",
        {"x", "x", "Spartiti: 0.", "Midi: 0.", "Karaoke: 0.", "Mp3: 0.", "x"},
        "036",
        {}};
    EXPECT_EQ(valueOf(titleLookup(file.path(), "Gloria")), expected);
}

TEST(Scans, CodeLookupTakesTheFirstLineEqualToTheCode)
{
    const Record a{.title = "B7", .author = "Autore", .code = "A1", .notes = {"vedi anche", "B2"}};
    const Record b{.title = "Bi", .author = "B7", .code = "B2", .use = "011", .text = {"La", "b"}};
    const Record c{.title = "Ci", .author = "C", .code = "B7", .use = "012"};
    TempFile file(catalogue({a, b, c}));

    // A note line equal to a code stops the lookup inside the earlier record.
    const SongView inNotes = valueOf(codeLookup(file.path(), "B2"));
    // Title and author come from the record being read, while the code is the matching line
    // itself. The counts start 4 lines below it, as they do below a real code line.
    EXPECT_EQ(inNotes.title, "B7");
    EXPECT_EQ(inNotes.author, "Autore");
    EXPECT_EQ(inNotes.code, "B2");
    EXPECT_EQ(inNotes.scoreLine, ":Canti") << "counted from the matching line";
    EXPECT_EQ(inNotes.midiLine, "-Titolo");

    // An author line is compared, a title line is not: "B7" is first the title of a, then
    // the author of b.
    const SongView inAuthor = valueOf(codeLookup(file.path(), "B7"));
    EXPECT_EQ(inAuthor.title, "Bi");
    EXPECT_EQ(inAuthor.author, "B7");
    EXPECT_EQ(inAuthor.code, "B7");
    // The counts are read from 4 lines below the author line, where b's filler and count lines
    // stand.
    EXPECT_EQ(inAuthor.scoreLine, "x");
    EXPECT_EQ(inAuthor.karaokeLine, "Spartiti: 0.");

    EXPECT_EQ(valueOf(codeLookup(file.path(), "A1")), viewOf(a));
    // Code lookups compare the exact case, and "a1" finds nothing.
    EXPECT_EQ(valueOf(codeLookup(file.path(), "a1")), SongView{});
}

TEST(Scans, EmptyNotesAndEmptyText)
{
    const Record bare{.title = "Solo titolo", .code = "N", .use = "051"};
    TempFile file(catalogue({bare}));
    const SongView view = valueOf(titleLookup(file.path(), "Solo titolo"));
    EXPECT_EQ(view, viewOf(bare));
    EXPECT_TRUE(view.notes.empty());
    EXPECT_TRUE(view.text.empty());
}

TEST(Scans, MissingUseMarkerLetsTheNextRecordFillTheFields)
{
    // With one note the record's "-Uso" is at index 15, and erasing it leaves the notes
    // unterminated.
    Lines lines = recordLines({.title = "Rotto", .code = "R", .notes = {"n"}, .use = "001"});
    lines.erase(lines.begin() + 15); // "-Uso"
    const Record next{.title = "Dopo", .code = "D", .use = "002", .text = {"Mi", "e"}};
    TempFile file(joined(lines) + catalogue({next}));
    const SongView view = valueOf(codeLookup(file.path(), "R"));
    EXPECT_EQ(view.use, "002");
    EXPECT_EQ(view.text, (Lines{"Mi", "e"}));
    EXPECT_EQ(view.notes.front(), "n");
    EXPECT_EQ(view.notes.back(), "x");
    // The notes run on through "n", "001", "x" and ":Canti", then the next record's first 14 lines
    // up to its "-Uso": 4 + 14 = 18 lines, the last one being the filler after its counts.
    EXPECT_EQ(view.notes.size(), 18u);
    // The list scan still sees both records: it reads no further than the code line.
    EXPECT_EQ(valueOf(listScan(file.path())).codes, (Lines{"R", "D"}));
}

TEST(Scans, FileEndingInsideARecord)
{
    const Lines full =
        recordLines({.title = "T",
                     .author = "A",
                     .code = "C",
                     .counts = {"Spartiti: 1.", "Midi: 2.", "Karaoke: 3.", "Mp3: 4."},
                     .notes = {"n1", "n2"},
                     .use = "034",
                     .text = {"Do", "la", "Re", "li"}});
    const auto cutAfter = [&](std::size_t lineCount) {
        return joined(Lines(full.begin(), full.begin() + lineCount));
    };

    {
        // With only the marker and title, the list shows an empty author and code, the first count
        // reads as empty, and only a title lookup finds the partial record.
        TempFile file(cutAfter(2)); // "-Titolo", "T"
        EXPECT_EQ(valueOf(listScan(file.path())), (ListScanResult{{"T []"}, {""}, {""}}));
        EXPECT_EQ(errorOf(countScan(file.path())), "'' is not a valid integer value");
        EXPECT_EQ(valueOf(codeLookup(file.path(), "C")), SongView{});
        SongView partial;
        partial.matches = 1;
        partial.title = "T";
        EXPECT_EQ(valueOf(titleLookup(file.path(), "T")), partial);
    }
    {
        // Indices 0 to 15 reach the second note, so counts and notes are whole while use and text
        // stay empty.
        TempFile file(cutAfter(16)); // through the notes, before "-Uso"
        const SongView view = valueOf(codeLookup(file.path(), "C"));
        EXPECT_EQ(view.mp3Line, "Mp3: 4.");
        EXPECT_EQ(view.notes, (Lines{"n1", "n2"}));
        EXPECT_EQ(view.use, "");
        EXPECT_TRUE(view.text.empty());
        EXPECT_EQ(valueOf(countScan(file.path())), (CountTotals{1, 2, 3, 4}));
    }
    {
        // Without the closing ":Canti" the text runs to the end of the file.
        TempFile file(cutAfter(full.size() - 1)); // no ":Canti"
        EXPECT_EQ(valueOf(titleLookup(file.path(), "T")).text, (Lines{"Do", "la", "Re", "li"}));
        EXPECT_EQ(valueOf(countScan(file.path())), (CountTotals{1, 2, 3, 4}));
    }
}

TEST(Scans, RawBytesCompared)
{
    // "Perché" by "Niccolò" in cp1252, then the same song in UTF-8.
    const Record legacy{.title = "Perch\xe9", .author = "Niccol\xf2", .code = "L1"};
    // The titles differ in bytes, so each title lookup finds only the record stored in its own
    // bytes.
    const Record modern{.title = "Perch\xc3\xa9", .author = "NICCOL\xc3\x92", .code = "U1"};
    TempFile file(catalogue({legacy, modern}));
    const ListScanResult all = valueOf(listScan(file.path()));
    // Only the first spelling is listed, so the later upper-case UTF-8 author counts as the same
    // author.
    EXPECT_EQ(all.authors, Lines{"Niccol\xf2"});
    // toUtf8 turns the legacy entry into the UTF-8 form of the same text.
    EXPECT_EQ(toUtf8(all.titleEntries[0]), "Perch\xc3\xa9 [Niccol\xc3\xb2]");
    EXPECT_EQ(valueOf(titleLookup(file.path(), "Perch\xe9")).code, "L1");
    EXPECT_EQ(valueOf(titleLookup(file.path(), "Perch\xc3\xa9")).code, "U1");
    EXPECT_EQ(valueOf(listScanByAuthor(file.path(), "Niccol\xf2")).codes, Lines{"L1"});
}

TEST(Scans, SearchEitherEncodingTriesCp1252WhenUtf8FindsNothing)
{
    // "Perché" in cp1252 only; "Così" in both forms.
    const Record legacy{.title = "Perch\xe9", .author = "Niccol\xf2", .code = "L1"};
    const Record legacyToo{.title = "Cos\xec", .code = "L2"};
    const Record modern{.title = "Cos\xc3\xac", .code = "U2"};
    TempFile file(catalogue({legacy, legacyToo, modern}));
    // Counts how many times the search runs, to check when the second form is tried.
    int searches = 0;
    const auto byTitle = [&](const std::string &key) {
        ++searches;
        return titleLookup(file.path(), key);
    };
    const auto byAuthor = [&](const std::string &key) {
        return listScanByAuthor(file.path(), key);
    };
    const struct {
        const char *name;
        std::string key;
        std::string code; // empty: nothing found
        int searches;
    } cases[] = {
        {"only_in_cp1252", "Perch\xc3\xa9", "L1", 2},
        {"utf8_comes_first", "Cos\xc3\xac", "U2", 1},
        {"ascii_has_no_other_form", "Nessuno", "", 1},
        {"beyond_cp1252", "\xce\xa9", "", 1},
        {"not_utf8", "Perch\xe9", "L1", 1},
    };
    for (const auto &c : cases) {
        searches = 0;
        EXPECT_EQ(valueOf(searchEitherEncoding(c.key, byTitle)).code, c.code) << c.name;
        EXPECT_EQ(searches, c.searches) << c.name;
    }
    // The fallback works for list scans too: the UTF-8 author key finds the record stored as
    // cp1252.
    EXPECT_EQ(valueOf(searchEitherEncoding("Niccol\xc3\xb2", byAuthor)).codes, Lines{"L1"});

    // An error ends the search: the cp1252 form gets no turn.
    searches = 0;
    const Error missing{ErrorKind::System, "File not found", "crd.txt", ENOENT};
    const auto failing = [&](const std::string &) -> Result<SongView> {
        ++searches;
        return missing;
    };
    const Result<SongView> failed = searchEitherEncoding("Perch\xc3\xa9", failing);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), missing);
    EXPECT_EQ(searches, 1);
}

TEST(Captions, SummaryAndAuthorCount)
{
    // The totals are given in the order spartiti, midi, karaoke, mp3, but the caption puts midi
    // first and spartiti fourth.
    EXPECT_EQ(catalogueSummary(12, {20, 30, 5, 2}),
              "12 canti - 30 midi - 5 karaoke - 20 spartiti - 2 mp3");
    EXPECT_EQ(catalogueSummary(0, {}), "0 canti - 0 midi - 0 karaoke - 0 spartiti - 0 mp3");
    // 5000000000 in a braced initializer compiles only if the field is wider than 32 bits.
    // Negative totals are printed as they are.
    EXPECT_EQ(catalogueSummary(3, {-1, 5000000000, 0, 0}),
              "3 canti - 5000000000 midi - 0 karaoke - -1 spartiti - 0 mp3");
    EXPECT_EQ(authorSongsCaption(0), "0 canti");
    // Only a count of exactly 1 takes the singular.
    EXPECT_EQ(authorSongsCaption(1), "1 canto");
    EXPECT_EQ(authorSongsCaption(2), "2 canti");
}

TEST(Captions, SongSheet)
{
    const Lines text = {"Re          La", "Scende la sera sul mare"};
    // The sheet is a blank line, "Title [Author]", two blank lines, then the text.
    const Lines expected = {"", "Canto della sera [Coro Esempio]", "", "", text[0], text[1]};
    // After a title lookup the field holds the bare title, after a code lookup the entry.
    EXPECT_EQ(songSheet("Canto della sera", "Coro Esempio", text), expected);
    // A title that already ends in its bracketed author gets no second author added.
    EXPECT_EQ(songSheet("Canto della sera [Coro Esempio]", "Coro Esempio", text), expected);
    // With no title, no author and no text, only the empty brackets remain.
    EXPECT_EQ(songSheet("", "", {}), (Lines{"", " []", "", ""}));
}

} // namespace
