// SPDX-License-Identifier: GPL-3.0-or-later
#include "songbook/booksong.h"

#include "chords/chordshapes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <stdlib.h>

using namespace melvora;

namespace fs = std::filesystem;

namespace {

BookEntry sheetEntry(Lines sheet, std::vector<std::string> commands = {})
{
    BookEntry entry;
    entry.kind = BookEntry::Kind::Sheet;
    entry.sheet = std::move(sheet);
    entry.commands = std::move(commands);
    entry.name = "foglio";
    entry.line = 7;
    return entry;
}

// Fails the test on any problem, reporting the first problem's English text. It returns an empty
// BookSong when nothing loaded, so later checks fail instead of reading an empty optional.
BookSong loaded(const BookEntry &entry, const SongSources &sources = {})
{
    LoadedSong song = loadSong(entry, sources);
    EXPECT_TRUE(song.problems.empty()) << (song.problems.empty() ? "" : song.problems[0].english);
    return song.song.value_or(BookSong{});
}

std::vector<std::string> diagramNames(const BookSong &song)
{
    std::vector<std::string> names;
    for (const BookDiagram &d : song.diagrams)
        names.push_back(d.name);
    return names;
}

// The first line is the title. The blank inside the sheet becomes an empty pair, but the blank
// after the title does not.
const Lines pasted = {
    "Alla tua mensa",
    "",
    "Sol        Re       Mim",
    "Alla tua mensa, Signore,",
    "Do          Re",
    "veniamo con gioia",
    "",
    "Sol  Re/Fa#  Mim   Do",
    "Rit: Ti lodiamo",
};

TEST(BookSong, TakesTheTitleLineAndLaysThePastedSheetOutInPairs)
{
    const BookSong song = loaded(sheetEntry(pasted));
    EXPECT_EQ(song.title, "Alla tua mensa");
    EXPECT_EQ(song.author, "");
    // No key is given, so the key line comes from the chords.
    EXPECT_EQ(song.keyLine, "Tonalità: Sol maggiore");
    EXPECT_EQ(song.capoLine, "");
    EXPECT_EQ(song.firstLine, "Alla tua mensa, Signore,");
    EXPECT_EQ(song.pairs, (std::vector<BookPair>{
                              {"Sol        Re       Mim", "Alla tua mensa, Signore,"},
                              {"Do          Re", "veniamo con gioia"},
                              {"", ""},
                              {"Sol  Re/Fa#  Mim   Do", "Rit: Ti lodiamo"},
                          }));
    // Every chord once, in order of first use.
    EXPECT_EQ(diagramNames(song), (std::vector<std::string>{"Sol", "Re", "Mim", "Do", "Re/Fa#"}));
}

TEST(BookSong, RunsItsCommandsAndSaysKeyAndCapo)
{
    // Moving from Sol to La raises each chord a whole tone: Sol→La, Re→Mi, Mim→Fa#m. Each chord
    // keeps its column, so "La" gets nine blanks to put Mi at 11, and Fa#m stays at 20.
    const BookSong moved = loaded(sheetEntry(pasted, {"to-key:La"}));
    EXPECT_EQ(moved.keyLine, "Tonalità: La maggiore");
    EXPECT_EQ(moved.pairs.front().chords, "La         Mi       Fa#m");
    EXPECT_EQ(moved.pairs.front().lyrics, "Alla tua mensa, Signore,");

    // Sol with a capo on the third fret: the song still sounds in Sol, played as Mi shapes.
    const BookSong capo = loaded(sheetEntry(pasted, {"capo:3"}));
    EXPECT_EQ(capo.capoLine, "Capotasto al 3° tasto");
    EXPECT_EQ(capo.keyLine, "Tonalità: Sol maggiore");
    EXPECT_EQ(capo.title, "Alla tua mensa") << "the capo mark is no title";
    // The shapes drop by three semitones, Sol to Mi, and the diagrams follow the shapes rather
    // than the sounding chords.
    EXPECT_EQ(capo.pairs.front().chords.substr(0, 2), "Mi");
    EXPECT_EQ(capo.diagrams.front().name, "Mi");
    for (const BookPair &pair : capo.pairs)
        EXPECT_EQ(pair.lyrics.find("Capotasto"), std::string::npos) << "said in the heading";
}

TEST(BookSong, NamesCommandsThatAreNoneOrCannotApply)
{
    const struct {
        const char *name;
        Lines sheet;
        std::vector<std::string> commands;
        std::string english;
    } cases[] = {
        {"no such word", pasted, {"transpose"}, "'transpose' is no command"},
        {"steps out of range", pasted, {"up:11"}, "'up:11': step count must be from 1 to 10"},
        {"no such key", pasted, {"to-key:Xy"}, "'to-key:Xy': no key named 'Xy'"},
        {"another mode", pasted, {"to-key:Lam"}, "'to-key:Lam': the sheet is in Sol maggiore"},
        {"no chord to move", {"Titolo", "", "", "solo parole"}, {"to-key:Re"}, "no key to move"},
        {"no chord for a capo", {"", "solo parole"}, {"capo:2"}, "no shapes for a capo"},
    };
    for (const auto &c : cases) {
        const LoadedSong song = loadSong(sheetEntry(c.sheet, c.commands), {});
        EXPECT_FALSE(song.song) << c.name;
        ASSERT_EQ(song.problems.size(), 1u) << c.name;
        EXPECT_EQ(song.problems[0].line, 7u) << c.name;
        // The expected text is matched as a substring, so the message may say more.
        EXPECT_NE(song.problems[0].english.find(c.english), std::string::npos)
            << c.name << ": " << song.problems[0].english;
        EXPECT_FALSE(song.problems[0].italian.empty()) << c.name;
    }
}

TEST(BookSong, HeadingFromTheCatalogueCopyOrTheFirstWords)
{
    // As "COPIA IL TESTO" heads a song.
    const BookSong copied =
        loaded(sheetEntry({"", "Salve Regina [Ermanno il Contratto]", "", "", "Re", "Salve"}));
    EXPECT_EQ(copied.title, "Salve Regina");
    EXPECT_EQ(copied.author, "Ermanno il Contratto");
    EXPECT_EQ(copied.pairs, (std::vector<BookPair>{{"Re", "Salve"}}));

    // A sheet that starts with chords is known by its first words.
    const BookSong plain = loaded(sheetEntry({"Re   La", "Scende la sera", "Sol", "sul mare"}));
    // With no title line, the first lyric names the song and every line stays in the pairs.
    EXPECT_EQ(plain.title, "Scende la sera");
    EXPECT_EQ(plain.pairs.size(), 2u);

    // Only so far as the first pause, and never a whole paragraph.
    EXPECT_EQ(
        loaded(sheetEntry({"Do  Fa", "Tutti mi dicon Maremma, Maremma, ma a me mi pare"})).title,
        "Tutti mi dicon Maremma");
    // A 61-character line with no pause keeps only its first 30-letter word, followed by an
    // ellipsis.
    EXPECT_EQ(
        loaded(sheetEntry({"Do  Fa", std::string(30, 'a') + " " + std::string(30, 'b')})).title,
        std::string(30, 'a') + "…");

    // One without words by its name.
    EXPECT_EQ(loaded(sheetEntry({"Re La Sol"})).title, "foglio");
}

TEST(BookSong, DerivedDiagramsAreMarkedAndSpellingsOfOneChordShareOne)
{
    // La- is another spelling of Lam and Lam repeats, so only two diagrams remain, in order of
    // first use.
    const BookSong song = loaded(sheetEntry({"Lam   La-   Doadd9  Lam", "parole del canto"}));
    ASSERT_EQ(diagramNames(song), (std::vector<std::string>{"Lam", "Doadd9"}));
    EXPECT_FALSE(song.diagrams[0].derived);
    // A chord the fingering table knows takes its first fingering.
    EXPECT_EQ(song.diagrams[0].frets, chordShapesFor("Lam").fingerings.front().frets);
    EXPECT_EQ(song.diagrams[1].derived, chordShapesFor("Doadd9").derived());
}

class BookFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string dir = (fs::temp_directory_path() / "melvora-songbook.XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so dir holds the real folder name
        // afterwards.
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        m_dir = dir;
        // The tests give relative file references and write their files under this folder.
        m_sources.listFolder = m_dir.string() + "/";
        m_sources.cataloguePath = (m_dir / "crd.txt").string();
    }
    // Removes the folder and everything written into it after each test.
    void TearDown() override { fs::remove_all(m_dir); }

    void write(const std::string &name, const std::string &text)
    {
        // Creates any parent folder first, so a name such as "canti/luce.cho" can be written.
        fs::create_directories((m_dir / name).parent_path());
        // Binary mode writes the bytes as given, with no newline translation, so the cp1252 byte
        // reaches the reader unchanged.
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }

    fs::path m_dir;
    SongSources m_sources;
};

TEST_F(BookFiles, ReadsChordProWithItsHeadingAndDirectives)
{
    write("canti/luce.cho", "{title: Luce del mondo}\n"
                            "{artist: Coro Esempio}\n"
                            "{key: Re}\n"
                            "# a remark for the editor\n"
                            "{comment: Strofa}\n"
                            "[Re]Luce del [La]mondo\n"
                            "{start_of_chorus}\n"
                            "[Sol]Vieni, Si[Re]gnore\n"
                            "{end_of_chorus}\n");
    BookEntry entry;
    entry.reference = "canti/luce.cho";
    // Two semitones up: Re→Mi and La→Si. The key line follows because the song states its key.
    entry.commands = {"up:2"};
    const BookSong song = loaded(entry, m_sources);
    EXPECT_EQ(song.title, "Luce del mondo");
    EXPECT_EQ(song.author, "Coro Esempio");
    // The key written in the song moved with its chords.
    EXPECT_EQ(song.keyLine, "Tonalità: Mi maggiore");
    std::vector<std::string> lyrics;
    for (const BookPair &pair : song.pairs)
        lyrics.push_back(pair.lyrics);
    // The comment directive becomes a lyric line and the chorus start becomes "Rit.". The "#"
    // remark and the chorus end leave nothing.
    EXPECT_EQ(lyrics,
              (std::vector<std::string>{"Strofa", "Luce del mondo", "Rit.", "Vieni, Signore"}));
    // Each bracketed chord sits over the column where it stood in the words, so "Luce del " puts
    // Si at column 9.
    EXPECT_EQ(song.pairs[1].chords, "Mi       Si");
}

TEST_F(BookFiles, ReadsCatalogueSongsByCodeAndNamesWhatIsMissing)
{
    write("crd.txt", "-Titolo\nCanto della sera\n-Autore\nCoro Esempio\n-Codice\nA017\n"
                     "-\n-\n-\nSpartiti: 0.\nMidi: 0.\nKaraoke: 0.\nMp3: 0.\n-\n-Uso\n002\n"
                     "-Testo\nRe          La     Re\nScende la sera sul mare\n:Canti\n");
    // This file is in cp1252, not UTF-8.
    write("cp1252.txt", std::string("Re\nCanto di citt\xE0\n"));
    BookList list;
    list.title = "Sera";
    auto add = [&](BookEntry::Kind kind, std::string reference, std::size_t line) {
        BookEntry e;
        e.kind = kind;
        e.reference = std::move(reference);
        e.line = line;
        list.entries.push_back(e);
    };
    add(BookEntry::Kind::Catalogue, "A017", 1);
    add(BookEntry::Kind::Catalogue, "Z999", 2);
    add(BookEntry::Kind::File, "manca.txt", 3);
    add(BookEntry::Kind::File, "cp1252.txt", 4);
    std::vector<std::size_t> progress;
    // The callback runs once per entry, failed ones included, with the total of all four.
    const LoadedBook book = loadBook(list, m_sources, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 4u);
        progress.push_back(done);
    });
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3, 4}));
    // Only the two songs that load enter the book. The other two become problems, in list order.
    ASSERT_EQ(book.book.songs.size(), 2u);
    EXPECT_EQ(book.book.title, "Sera");
    EXPECT_EQ(book.book.songs[0].title, "Canto della sera");
    EXPECT_EQ(book.book.songs[0].author, "Coro Esempio");
    EXPECT_EQ(book.book.songs[0].keyLine, "Tonalità: Re maggiore");
    EXPECT_EQ(book.book.songs[1].title, "Canto di città") << "cp1252 read as the window reads it";
    ASSERT_EQ(book.problems.size(), 2u);
    EXPECT_EQ(book.problems[0].line, 2u);
    // The English form leads with the list's name and line, then the reference and the reason.
    EXPECT_EQ(problemEnglish(book.problems[0], "messa.txt"),
              "messa.txt:2: Z999: no song of the catalogue has this code");
    EXPECT_EQ(problemEnglish(book.problems[1], "messa.txt"),
              "messa.txt:3: manca.txt: No such file or directory");
    // The Italian form names the line but not the list file.
    EXPECT_EQ(problemItalian(book.problems[1]),
              "Riga 3: manca.txt: il file o la cartella non esiste");
}

} // namespace
