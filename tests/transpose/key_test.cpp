// SPDX-License-Identifier: GPL-3.0-or-later
// The key of a sheet, moving it to another key and the capo mark; also the README's key figure
// over the real sheets, whose keys a musician judged by hand (realsheets/keys.list).
#include "transpose/key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace melvora;

namespace {

std::string judged(const Lines &sheet, NoteNaming naming = NoteNaming::Italian)
{
    const std::optional<MusicalKey> key = judgeKey(sheet);
    return key ? keyName(*key, naming) : "-";
}

} // namespace

TEST(Key, ChordQualityReadsEverySpellingOfTheThird)
{
    const std::pair<std::string_view, ChordQuality> cases[] = {
        {"", ChordQuality::Major},
        {"7", ChordQuality::Major},
        {"M7", ChordQuality::Major},
        {"maj7", ChordQuality::Major},
        {"sus4", ChordQuality::Major},
        {"m", ChordQuality::Minor},
        {"-", ChordQuality::Minor},
        {"m7", ChordQuality::Minor},
        {"-7", ChordQuality::Minor},
        {"dim", ChordQuality::Diminished},
        {"\xC2\xB0", ChordQuality::Diminished},
        {"m7/5-", ChordQuality::Diminished},
        {"m7b5", ChordQuality::Diminished},
    };
    for (const auto &[suffix, quality] : cases)
        EXPECT_EQ(chordQuality(suffix), quality) << suffix;
}

TEST(Key, JudgedFromChordsTheirCountAndEnds)
{
    const std::pair<Lines, std::string> cases[] = {
        {{"Do   Fa   Sol7  Do", "a", "Lam  Rem  Sol   Do", "b"}, "Do maggiore"},
        // The same chords ending on the relative minor, and starting there.
        {{"Lam  Rem  Mi7   Lam", "a", "Do   Fa   Mi    Lam", "b"}, "La minore"},
        {{"Mib  Lab  Sib7  Mib", "a", "Dom  Fam  Sib7  Mib", "b"}, "Mib maggiore"},
        {{"SOL  DO   RE7   SOL", "a"}, "Sol maggiore"},
        {{"Re-  Sol- La7   Re-", "a"}, "Re minore"},
        // Chords in the lyrics and in brackets count too.
        {{"[Re]Andate per le [Sol]strade [La7]in tutto il [Re]mondo"}, "Re maggiore"},
        {{"(D)Der (A)Mond (D)ist (G)auf(D)ge(A)gang(D)en"}, "Re maggiore"},
        {{"Fra Martino campanaro", "dormi tu? La notte Do re mi"}, "-"},
        {{}, "-"},
    };
    for (const auto &[sheet, key] : cases)
        EXPECT_EQ(judged(sheet), key) << sheet.front();
    EXPECT_EQ(judged({"C   a   F   G   C", "words"}, NoteNaming::English), "C major");
    EXPECT_EQ(judged({"Bb  Eb  F7  Bb", "words"}, NoteNaming::English), "Bb major");
    EXPECT_EQ(sheetNaming(sheetChords({"Bb  Eb  F7  Bb", "w"})), NoteNaming::English);
}

TEST(Key, SpelledWithTheKeysSignature)
{
    const std::tuple<MusicalKey, std::string, std::string> cases[] = {
        {{5, false}, "Fa maggiore", "F major"},   {{10, false}, "Sib maggiore", "Bb major"},
        {{3, false}, "Mib maggiore", "Eb major"}, {{8, false}, "Lab maggiore", "Ab major"},
        {{1, false}, "Reb maggiore", "Db major"}, {{6, false}, "Fa# maggiore", "F# major"},
        {{7, false}, "Sol maggiore", "G major"},  {{2, true}, "Re minore", "D minor"},
        {{0, true}, "Do minore", "C minor"},      {{10, true}, "Sib minore", "Bb minor"},
        {{1, true}, "Do# minore", "C# minor"},    {{8, true}, "Sol# minore", "G# minor"},
    };
    for (const auto &[key, italian, english] : cases) {
        EXPECT_EQ(keyName(key, NoteNaming::Italian), italian);
        EXPECT_EQ(keyName(key, NoteNaming::English), english);
    }
}

TEST(Key, RequestsNameATonicAndPerhapsAMode)
{
    const std::tuple<std::string_view, int, std::optional<bool>> cases[] = {
        {"Fa", 5, std::nullopt},    {"Bb", 10, std::nullopt}, {"SOL#", 8, std::nullopt},
        {"Lam", 9, true},           {"La-", 9, true},         {"F#m", 6, true},
        {"Sol maggiore", 7, false}, {"E minor", 4, true},
    };
    for (const auto &[text, tonic, minor] : cases) {
        const std::optional<KeyRequest> request = parseKeyRequest(text);
        ASSERT_TRUE(request) << text;
        EXPECT_EQ(request->tonic, tonic) << text;
        EXPECT_EQ(request->minor, minor) << text;
    }
    for (std::string_view bad : {"", "Fa7", "Do/Mi", "H", "Sol blu", "Lam maggiore"})
        EXPECT_FALSE(parseKeyRequest(bad)) << bad;
}

TEST(Key, MovingToAKeySpellsItAndKeepsColumns)
{
    const Lines mib = {"Mib      Lab   Sib7  Mib", "Tu scendi dalle stelle"};
    const std::pair<MusicalKey, Lines> cases[] = {
        {{7, false}, {"Sol      Do    Re7   Sol", "Tu scendi dalle stelle"}},
        {{5, false}, {"Fa       Sib   Do7   Fa", "Tu scendi dalle stelle"}},
        {{1, false}, {"Reb      Solb  Lab7  Reb", "Tu scendi dalle stelle"}},
        {{6, false}, {"Fa#      Si    Do#7  Fa#", "Tu scendi dalle stelle"}},
        {{3, false}, mib},
    };
    for (const auto &[key, expected] : cases) {
        Lines sheet = mib;
        runSheetCommand(sheet, keyChangeCommand({3, false}, key));
        EXPECT_EQ(sheet, expected) << keyName(key, NoteNaming::Italian);
    }
    // English chords stay English, Italian ones Italian, in one sheet.
    Lines english = {"Eb   Ab   Bb7  Eb", "words", "Mib  Lab", "parole"};
    runSheetCommand(english, keyChangeCommand({3, false}, {10, false}));
    EXPECT_EQ(english, (Lines{"Bb   Eb   F7   Bb", "words", "Sib  Mib", "parole"}));
    EXPECT_EQ(keyChangeCommand({0, false}, {9, false}).direction, Direction::Down);
    EXPECT_EQ(keyChangeCommand({0, false}, {9, false}).steps, 3);
}

TEST(Key, CapoMarksAreReadAsPlayersWriteThem)
{
    const std::pair<std::string_view, int> cases[] = {
        {"Capotasto al 3\xC2\xB0 tasto", 3},
        {"Capotasto al 3\xB0 tasto", 3},
        {"Capo 2", 2},
        {"CAPO: 5", 5},
        {"(capo 1)", 1},
        {"Capo 3rd fret", 3},
        {"capotasto 4", 4},
        {"Capo", 0},
        {"Capo 0", 0},
        {"Capocannoniere 3", 0},
        {"Capo 3 e poi", 0},
    };
    for (const auto &[line, fret] : cases)
        EXPECT_EQ(capoFretOfLine(line), fret) << line;
}

TEST(Key, CapoRewritesTheShapesAndComesBack)
{
    const Lines song = {"", "Tu scendi dalle stelle", "Mib      Lab   Sib7  Mib",
                        "Tu scendi dalle stelle"};
    Lines sheet = song;
    setCapo(sheet, 3);
    // Under the title, as a pair of its own: every chord line stays on its place.
    EXPECT_EQ(sheet, (Lines{"", "Tu scendi dalle stelle", "", "Capotasto al 3\xC2\xB0 tasto",
                            "Do       Fa    Sol7  Do", "Tu scendi dalle stelle"}));
    EXPECT_EQ(capoFret(sheet), 3);
    setCapo(sheet, 1);
    EXPECT_EQ(sheet[3], "Capotasto al 1\xC2\xB0 tasto");
    EXPECT_EQ(sheet[4], "Re       Sol   La7   Re");
    setCapo(sheet, 0);
    EXPECT_EQ(sheet, song);
    // A mark the player wrote counts as the capo the chords are shapes for.
    Lines written = {"Capo 2", "", "Do   Sol", "a"};
    setCapo(written, 0);
    EXPECT_EQ(written, (Lines{"", "", "Re   La", "a"}));
    Lines latin = {"Mi   La", "parole"};
    setCapo(latin, 2, false);
    EXPECT_EQ(latin[1], "Capotasto al 2\xB0 tasto");
}

TEST(Key, RealSheetsKeysAsAMusicianJudgedThem)
{
    namespace fs = std::filesystem;
    std::ifstream list(fs::path(MELVORA_REALSHEETS_DIR) / "keys.list");
    ASSERT_TRUE(list);
    int sheets = 0, found = 0;
    std::string misses;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line.starts_with('#'))
            continue;
        std::istringstream fields(line);
        std::string file, tonic, mode;
        std::getline(fields, file, '|');
        std::getline(fields, tonic, '|');
        std::getline(fields, mode, '|');
        std::ifstream in(fs::path(MELVORA_REALSHEETS_DIR) / file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        std::ostringstream text;
        text << in.rdbuf();
        const std::string got = judged(splitLines(text.str()), NoteNaming::English);
        if (tonic == "-") {
            EXPECT_EQ(got, "-") << file;
            continue;
        }
        const std::optional<KeyRequest> request = parseKeyRequest(tonic);
        ASSERT_TRUE(request) << file;
        const std::string want = keyName({request->tonic, mode == "minor"}, NoteNaming::English);
        ++sheets;
        if (got == want)
            ++found;
        else
            misses += "  " + file + ": " + want + ", judged " + got + "\n";
    }
    std::cout << "Keys found: " << found << " of " << sheets << " sheets with chords\n" << misses;
    // Five sheets are missed today (two unreadable, three that a musician also finds ambiguous).
    EXPECT_GE(found * 100, sheets * 90);
}
