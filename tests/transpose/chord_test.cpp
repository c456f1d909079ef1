// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/chord.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace melvora;

namespace {

// pitch counts semitones above Do or C, from 0 to 11; suffix is what follows the root up to any
// slash bass.
struct TokenCase {
    const char *text;
    int pitch;          // -1: not a chord name
    const char *suffix; // when a chord
    int bass;           // -1: none
};

// Sharps and flats wrap around the octave: "Si#" is 11 plus 1, giving 0, and "Dob" is 0 minus 1,
// giving 11; "Do7/Mi" yields suffix "7" and bass 4.
const TokenCase tokenCases[] = {
    {"Do", 0, "", -1},
    {"DO", 0, "", -1},
    {"do", 0, "", -1},
    {"Sol", 7, "", -1},
    {"SOL#", 8, "", -1},
    {"sib", 10, "", -1},
    {"Solb7+", 6, "7+", -1},
    {"Fa#-", 6, "-", -1},
    {"LA-7", 9, "-7", -1},
    {"Lam7/5-", 9, "m7/5-", -1},
    {"Re(9)", 2, "(9)", -1},
    {"Mi4/9", 4, "4/9", -1},
    {"Dob", 11, "", -1},
    {"Mi#", 5, "", -1},
    {"Si#", 0, "", -1},
    {"Fab", 4, "", -1},
    {"Do7/Mi", 0, "7", 4},
    {"Re/Fa#", 2, "", 6},
    {"D/F#", 2, "", 6},
    {"Bb", 10, "", -1},
    {"F#m7(b5)", 6, "m7(b5)", -1},
    {"Cmaj7", 0, "maj7", -1},
    {"CMaj7", 0, "Maj7", -1},
    {"CM7", 0, "M7", -1},
    {"C6/9", 0, "6/9", -1},
    {"Asus4", 9, "sus4", -1},
    {"Gsus2", 7, "sus2", -1},
    {"Eadd9", 4, "add9", -1},
    {"Bdim", 11, "dim", -1},
    {"B\xC2\xB0", 11, "\xC2\xB0", -1},
    {"B\xC3\xB8", 11, "\xC3\xB8", -1},
    {"Caug", 0, "aug", -1},
    {"E5", 4, "5", -1},
    {"G13", 7, "13", -1},
    {"Ab7#9", 8, "7#9", -1},
    // Words that start like a note name.
    {"Dolce", -1, "", -1},
    {"Sole", -1, "", -1},
    {"Solo", -1, "", -1},
    {"Mia", -1, "", -1},
    {"Remi", -1, "", -1},
    {"Amen", -1, "", -1},
    {"Add", -1, "", -1},
    {"Dim", -1, "", -1},
    {"Ebb", -1, "", -1},
    {"a", -1, "", -1},
    {"Sol,", -1, "", -1},
    {"Re(9", -1, "", -1},
    {"Do/", -1, "", -1},
    {"Do/x", -1, "", -1},
    {"", -1, "", -1},
};

TEST(ChordToken, NamesRootSuffixAndBass)
{
    for (const TokenCase &c : tokenCases) {
        SCOPED_TRACE(c.text);
        // An empty optional means the text is no chord, which the cases mark with pitch -1.
        const std::optional<ChordToken> chord = parseChordToken(c.text);
        if (c.pitch < 0) {
            EXPECT_FALSE(chord.has_value());
            continue;
        }
        ASSERT_TRUE(chord.has_value());
        EXPECT_EQ(chord->root.pitch(), c.pitch);
        EXPECT_EQ(std::string(chord->suffix), c.suffix);
        // Maps an absent bass to -1 so that it compares with the table's marker.
        EXPECT_EQ(chord->bass ? chord->bass->pitch() : -1, c.bass);
    }
}

// The case is judged on the note name alone: "Fm" is Upper because its one letter is a capital,
// whatever the suffix holds.
TEST(ChordToken, TellsNamingAndCase)
{
    const struct {
        const char *text;
        NoteNaming naming;
        NameCase nameCase;
    } cases[] = {
        {"Do", NoteNaming::Italian, NameCase::Capitalised},
        {"SOL", NoteNaming::Italian, NameCase::Upper},
        {"la", NoteNaming::Italian, NameCase::Lower},
        {"sOL", NoteNaming::Italian, NameCase::Mixed},
        {"D", NoteNaming::English, NameCase::Upper},
        {"Fm", NoteNaming::English, NameCase::Upper},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ChordToken> chord = parseChordToken(c.text);
        ASSERT_TRUE(chord.has_value());
        EXPECT_EQ(chord->root.naming, c.naming);
        EXPECT_EQ(chord->root.nameCase, c.nameCase);
    }
}

TEST(ChordToken, NoteNameAtStartIgnoresTheRest)
{
    // Only the leading note is read, here "La#", length 3 and pitch 9 plus 1; the rest of the text
    // is ignored.
    const std::optional<NoteName> note = parseNoteName("La#mx");
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->length, 3U);
    EXPECT_EQ(note->pitch(), 10);
    // "Hm" yields no note, so H is not read as a note name.
    EXPECT_FALSE(parseNoteName("Hm").has_value());
}

// A name typed by hand: lower-case English letters and "SIB" only when asked for, and a capital
// B after one letter is still the note B.
TEST(ChordToken, LooseReadingOfTypedNames)
{
    struct Case {
        const char *text;
        NoteReading reading;
        int pitch; // -1: no note
        std::size_t length;
    };
    // Designated initialisers switch on both loose options; {} in the cases leaves the default
    // reading.
    constexpr NoteReading loose{.lowerEnglish = true, .capitalFlat = true};
    // By default "a" is no note and "SIB" reads as "SI", length 2 and pitch 11; with capitalFlat
    // it is Sib, 10 over 3 bytes, yet "AB" still stops after A at length 1, and "h" is no note
    // even when read loosely.
    const Case cases[] = {
        {"a", {}, -1, 0},    {"a", loose, 9, 1},    {"bb7", loose, 10, 2}, {"f#m", loose, 6, 2},
        {"SIB", {}, 11, 2},  {"SIB", loose, 10, 3}, {"ReB", loose, 1, 3},  {"AB", loose, 9, 1},
        {"do", loose, 0, 2}, {"h", loose, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<NoteName> note = parseNoteName(c.text, c.reading);
        // Checks first that a note was found exactly when the case expects one; the remaining
        // checks run only for found notes.
        ASSERT_EQ(note.has_value(), c.pitch >= 0);
        if (!note)
            continue;
        EXPECT_EQ(note->pitch(), c.pitch);
        EXPECT_EQ(note->length, c.length);
    }
}

} // namespace

#include "tests/support/chordspellings.h"
#include "transpose/chordline.h"
#include "transpose/key.h"
#include "transpose/sheetcommands.h"

namespace {

using testsupport::chordSpellings;
using testsupport::notChords;

// Builds a twelve-bit set with bit n for pitch class n: {0, 4, 7} gives 1 + 16 + 128, that is 145.
ChordTones tonesOfList(std::initializer_list<int> notes)
{
    ChordTones tones = 0;
    for (int n : notes)
        tones = static_cast<ChordTones>(tones | 1u << n);
    return tones;
}

// The chord reader against a musician's reading of each spelling.
TEST(ChordSpellings, ReadAsAMusicianReadsThem)
{
    // Each entry of chordSpellings gives the root pitch, the notes sounded and the bass or -1, and
    // every entry must parse.
    for (const auto &c : chordSpellings) {
        SCOPED_TRACE(c.text);
        const std::optional<ChordToken> chord = parseChordToken(c.text);
        ASSERT_TRUE(chord.has_value());
        EXPECT_EQ(chord->root.pitch(), c.root);
        EXPECT_EQ(chord->tones, tonesOfList(c.notes));
        EXPECT_EQ(chord->bass ? chord->bass->pitch() : -1, c.bass);
    }
    // Every word listed in notChords must be refused.
    for (const char *word : notChords)
        EXPECT_FALSE(parseChordToken(word).has_value()) << word;
}

// Every other reader takes the same chords: the line reader keeps each on a chord line among
// others, the key judge counts it with its quality, and a semitone moves its root and bass
// while keeping its notes, in either notation.
TEST(ChordSpellings, EveryReaderAgrees)
{
    for (const auto &c : chordSpellings) {
        SCOPED_TRACE(c.text);
        // The chord is set between C and G with three blanks on each side, so scanLine must see a
        // chord line of exactly three tokens with this one in the middle.
        const std::string line = std::string("C   ") + c.text + "   G";
        std::vector<LineToken> tokens;
        ASSERT_EQ(scanLine(line, tokens), LineShape::Chord);
        ASSERT_EQ(tokens.size(), 3U);
        EXPECT_EQ(tokens[1].role, LineToken::Role::Chord);

        // sheetChords reads the chord line above a lyric line and must find the same root, the
        // quality of the same note set and the same bass.
        const std::vector<SheetChord> read = sheetChords({line, "testo"});
        ASSERT_EQ(read.size(), 3U);
        EXPECT_EQ(read[1].root, c.root);
        EXPECT_EQ(read[1].quality, qualityOf(tonesOfList(c.notes)));
        EXPECT_EQ(read[1].bass, c.bass);

        for (const CommandId id : {CommandId::Up, CommandId::Down, CommandId::ToneUpEnglish}) {
            Lines sheet{c.text, "testo"};
            // The command transposes the one-chord sheet in place, and its first line holds the
            // moved chord.
            runSheetCommand(sheet, sheetCommand(id));
            std::string moved = sheet.front();
            // Trailing blanks are cut so that only the chord is parsed.
            moved.erase(moved.find_last_not_of(' ') + 1);
            const std::optional<ChordToken> now =
                parseChordToken(moved, {.lowerEnglish = moved[0] >= 'a'});
            ASSERT_TRUE(now.has_value()) << moved;
            // Down counts as eleven semitones up so that (root + step) % 12 stays in 0 to 11: Do
            // (0) moved down gives 11, Si; ToneUpEnglish adds two.
            const int step = id == CommandId::Up ? 1 : id == CommandId::Down ? 11 : 2;
            EXPECT_EQ(now->root.pitch(), (c.root + step) % 12) << moved;
            EXPECT_EQ(now->tones, tonesOfList(c.notes)) << moved;
            // The bass moves by the same step, and a chord without a bass must stay without one.
            EXPECT_EQ(now->bass ? now->bass->pitch() : -1, c.bass < 0 ? -1 : (c.bass + step) % 12)
                << moved;
        }
    }
}

// Every kind of the reader's table in every spelling it lists, on all twelve roots in both
// notations: read as that kind and moved a semitone as that kind.
TEST(ChordSpellings, EveryKindOnEveryRoot)
{
    // Root names indexed by pitch, 0 for Do or C up to 11 for Si or B.
    const char *const italian[] = {"Do",  "Do#", "Re",   "Mib", "Mi",  "Fa",
                                   "Fa#", "Sol", "Sol#", "La",  "Sib", "Si"};
    const char *const english[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
    int spellings = 0;
    int read = 0;
    int moved = 0;
    for (const ChordKind &kind : chordKinds()) {
        // A kind's spellings are suffixes separated by '|'; each turn of the loop takes the piece
        // before the next bar.
        std::string_view rest = kind.spellings;
        for (;;) {
            const std::size_t bar = rest.find('|');
            const std::string suffix(rest.substr(0, bar));
            for (const auto *names : {italian, english}) {
                for (int pitch = 0; pitch < 12; ++pitch) {
                    const std::string text = names[pitch] + suffix;
                    const bool italianRoot = names == italian;
                    // The English minor words are no suffix after an Italian name ("Remi"); a
                    // sign first reads as the root's own ("C#5" is C# power, not C aug); an
                    // English D or F before "o" or "a" is an Italian name ("Do7", "Faug" aside).
                    if (italianRoot && suffix.starts_with("mi") && suffix != "min")
                        continue;
                    if (!suffix.empty() && (suffix[0] == '#' || suffix[0] == 'b'))
                        continue;
                    if (!italianRoot && (text.starts_with("Do") || text.starts_with("Fa")) &&
                        !parseChordToken(text.substr(0, 2)).has_value())
                        continue;
                    if (!italianRoot && text.starts_with("Do"))
                        continue;
                    // Counts only the spellings that survive the skips above, so the totals
                    // printed at the end compare like with like.
                    ++spellings;
                    const std::optional<ChordToken> chord = parseChordToken(text);
                    const bool right =
                        chord && chord->root.pitch() == pitch && chord->tones == kind.tones;
                    // A bool adds 0 or 1, so read counts the spellings parsed with the right root
                    // and notes.
                    read += right;
                    EXPECT_TRUE(right) << text;
                    // Italian roots stand between Do and Sol and English ones between C and G, so
                    // each line keeps one notation.
                    Lines sheet{"Do   " + text + "   Sol", "testo"};
                    if (!italianRoot)
                        sheet.front() = "C   " + text + "   G";
                    runSheetCommand(sheet, sheetCommand(CommandId::Up));
                    std::vector<LineToken> tokens;
                    scanLine(sheet.front(), tokens);
                    std::optional<ChordToken> now;
                    // The middle chord is parsed from its byte range only when the line still
                    // scans as three tokens; otherwise now stays empty and the check fails.
                    if (tokens.size() == 3)
                        now =
                            parseChordToken(std::string_view(sheet.front())
                                                .substr(tokens[1].chordBegin,
                                                        tokens[1].chordEnd - tokens[1].chordBegin));
                    const bool ok =
                        now && now->root.pitch() == (pitch + 1) % 12 && now->tones == kind.tones;
                    moved += ok;
                    EXPECT_TRUE(ok) << text << " -> " << sheet.front();
                }
            }
            // After the last suffix, which has no bar after it, the loop ends; a kind with a
            // single spelling runs once.
            if (bar == std::string_view::npos)
                break;
            rest.remove_prefix(bar + 1);
        }
    }
    // The totals go to standard output as a summary; the pass or fail verdict rests on the
    // expectations above.
    std::cout << "Chord kinds: " << chordKinds().size() << " kinds, " << spellings
              << " spellings on twelve roots in both notations: " << read << " read right, "
              << moved << " moved right\n";
}

} // namespace
