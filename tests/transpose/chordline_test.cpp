// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/chordline.h"

#include <gtest/gtest.h>

using namespace melvora;

namespace {

// One line and the shape lineShape must report for it with no neighbours.
struct ShapeCase {
    const char *line;
    LineShape shape;
};

// Lines that real sheets hold, and the ones that look like chords but are sung.
const ShapeCase shapeCases[] = {
    {"", LineShape::Empty},
    {"   \t ", LineShape::Blank},
    // Chords in both namings, any case, with suffixes and basses.
    {"Re Mi", LineShape::Chord},
    {"Fa#-", LineShape::Chord},
    {"Solb7+", LineShape::Chord},
    {"   RE                              LA", LineShape::Chord},
    {"DO-  RE#  LA# SOL#", LineShape::Chord},
    {"La-      Fa     Sol   Do  Mi7", LineShape::Chord},
    {"\t\t\tLa -                                Fa", LineShape::Chord},
    {"G       D/F#    Em", LineShape::Chord},
    {"Cmaj7  Am7  Dm7  G7sus4", LineShape::Chord},
    {"la   mi   re", LineShape::Chord},
    {"lam  re-  sol7", LineShape::Chord},
    {"Do Sol Lam Fa", LineShape::Chord},
    {"Do - Sol - Re", LineShape::Chord},
    {"La", LineShape::Chord},
    {"sol", LineShape::Chord},
    {"E", LineShape::Chord},
    // Bars, repeat marks, "N.C." and labels.
    {"| Do | Sol | Lam | Fa |", LineShape::Chord},
    {"|Do  |Sol  |Do  %  |", LineShape::Chord},
    {"Do  Sol  Do  x2", LineShape::Chord},
    {"Re  La  (2v)", LineShape::Chord},
    {"Re  La  (2 volte)", LineShape::Chord},
    {"Do Sol Do (bis)", LineShape::Chord},
    {"G - -             D7 G      (repeat twice)", LineShape::Chord},
    {"RE SOL 7", LineShape::Chord},
    {"LA 7 REm", LineShape::Chord},
    {"N.C.            Do", LineShape::Chord},
    {"Int. Do Sol Do", LineShape::Chord},
    {"Intro: Do  Sol  Lam  Fa", LineShape::Chord},
    {"RIT: Do Sol", LineShape::Chord},
    {"Rit. La- Re-", LineShape::Chord},
    {"Strofa 2: Mi La Si7", LineShape::Chord},
    {"Coda  Do  Sol  Do", LineShape::Chord},
    {"[Intro] G  D  Em  C", LineShape::Chord},
    {"Fa  Sol  Fa  Sol   FINE:   Do", LineShape::Chord},
    {"(Do)   Sol   (Re7)", LineShape::Chord},
    {"Do   Sol   Lam   Fa   fine", LineShape::Chord},
    {"Do#m  Fa#   Sib\tMib   Lab/Do  La YY", LineShape::Chord},
    // Chord lines as found on real sheets: a mistyped chord, sequences in one token, notes
    // between the chords, minor chords in lower-case letters.
    {"Do La- Sol Fa Do SolDo", LineShape::Chord},
    {"SOL RE LA RE SOI- MI- LA", LineShape::Chord},
    {"RE MI7LA LA7", LineShape::Chord},
    {"DO/LAm/FA/SOL", LineShape::Chord},
    {" DO     RE\xE2\x86\x92SOL", LineShape::Chord},
    {"Dmaj7-C#m7-Bm7-Emaj (x2)", LineShape::Chord},
    {"Strum. D- F G- D- Bb A7", LineShape::Chord},
    {"Int .Re Sol Re Sol", LineShape::Chord},
    {"INTRO:    (*)     Sib/DO/FA  2 v.   +   FA  (2 giri)", LineShape::Chord},
    {"| Am | Am | Am | Am | <--", LineShape::Chord},
    {"C a F G", LineShape::Chord},
    {"G  d  e  C", LineShape::Chord},
    {"Do                       do la-", LineShape::Chord},
    // Lyrics and titles.
    {"E a te Signore", LineShape::Text},
    {"Mi fa male", LineShape::Text},
    {"La Sol e Fa cantano", LineShape::Text},
    {"Scende la notte", LineShape::Text},
    {"Bella ciao (canto popolare)", LineShape::Text},
    {"That saved a wretch like me.", LineShape::Text},
    {"Amazing Grace", LineShape::Text},
    {"A te che sei del mondo il Creatore", LineShape::Text},
    {"E la la la", LineShape::Text},
    {"Do re mi fa sol la si", LineShape::Text},
    {"La la la", LineShape::Text},
    {"la la la la", LineShape::Text},
    {"La  la  la", LineShape::Text},
    {"Sol, soletto", LineShape::Text},
    {"Re di gloria", LineShape::Text},
    {"Si, Signore", LineShape::Text},
    {"Do, re, mi", LineShape::Text},
    {"La - la - la", LineShape::Text},
    {"Mi-se-re-re", LineShape::Text},
    {"Do- mi- ne", LineShape::Text},
    {"Am I the one", LineShape::Text},
    {"La   mia   Sol", LineShape::Text},
    {"La la la amore", LineShape::Text},
    {"Do  Re  vita", LineShape::Text},
    {"Do  Sol  Coda", LineShape::Text},
    {"RIT:", LineShape::Text},
    {"Rit.", LineShape::Text},
    {"Strofa 2:", LineShape::Text},
    {"Intro", LineShape::Text},
    {"Coda", LineShape::Text},
    {"Rit. Andate per le strade", LineShape::Text},
    {"1. Tu scendi dalle stelle", LineShape::Text},
    {"7 giorni", LineShape::Text},
    {"[Coro Melvora]", LineShape::Text},
    {"https://melvora.org", LineShape::Text},
    // Notes in lower case spaced like words: the neighbours decide.
    {"do re mi", LineShape::Ambiguous},
    {"la mi", LineShape::Ambiguous},
    // Chords in brackets inside the lyrics.
    {"[Re]Andate per le [Sol]strade", LineShape::Inline},
    {"[C]Amazing [G]grace, how [Am]sweet the [F]sound", LineShape::Inline},
    {"[Do] [Sol] [Do]", LineShape::Inline},
    {"Alle[N.C.]luia", LineShape::Inline},
    // Chords the lyrics end with: in brackets, or a run set apart by two blanks or more.
    {"la gente canta e balla in piazza (do la-)", LineShape::Inline},
    {"...la fine del mio canto.   MI-7 LA7 RE", LineShape::Inline},
    {"we walked over the hill F", LineShape::Text},
    {"e poi cantiamo (la la la)", LineShape::Text},
    {"Gloria a Dio (x2)", LineShape::Text},
    {"Do    Sol Re", LineShape::Chord},
    {"Intro:  Do  Sol  (Re La)", LineShape::Chord},
};

TEST(LineShape, ToldFromTheLineAlone)
{
    // Every table line is judged on its own, from empty and blank lines through chord, text,
    // ambiguous and inline ones.
    for (const ShapeCase &c : shapeCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lineShape(c.line), c.shape);
    }
}

// What a token was on one line must not decide what it is on the next: a token's class hangs on
// its place in the line too.
TEST(LineShape, SameWhateverLineCameBefore)
{
    // Every case follows every other case, so with N cases this makes N times N pairs; the first
    // call's result is thrown away and matters only for what it may leave behind for the next
    // call.
    for (const ShapeCase &before : shapeCases) {
        for (const ShapeCase &c : shapeCases) {
            lineShape(before.line);
            // ASSERT stops at the first pair that differs and names both lines.
            ASSERT_EQ(lineShape(c.line), c.shape) << c.line << " after " << before.line;
        }
    }
}

// The token a chord line keeps as written because it is no chord, for the warning to name.
TEST(LineShape, UnreadableChordOfAChordLine)
{
    // An empty unreadable string means no token to name, both on chord lines whose tokens all read
    // and on text lines.
    const struct {
        const char *line;
        const char *unreadable;
    } cases[] = {
        {"SOL RE LA RE SOI- MI- LA", "SOI-"},
        {"RE MI7LA LA7", ""},
        {"Do La- Sol Fa Do SolDa", "SolDa"},
        {"Do   Sol   Lam   Fa   fine", ""},
        {"Do#m  Fa#   Sib\tMib   Lab/Do  La YY", ""},
        {"Fa  Sol  Fa  Sol   FINE:   Do", ""},
        {"Scende la notte", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(unreadableChord(c.line), c.unreadable) << c.line;
}

TEST(LineShape, AmbiguousLinesTakeTheirNeighboursWord)
{
    // sheet holds three lines, and only the kind given to the middle one is checked.
    const struct {
        const char *name;
        Lines sheet; // the middle line is judged
        LineKind kind;
    } cases[] = {
        {"under_a_chord_line_is_sung", {"Do      Sol", "do re mi", "Andate"}, LineKind::Text},
        {"over_lyrics_is_played",
         {"Andate per le strade", "do re mi", "e annunciate"},
         LineKind::Chord},
        {"over_lyrics_at_the_top", {"", "la mi", "Tu scendi dalle stelle"}, LineKind::Chord},
        {"alone_is_sung", {"", "do re mi", ""}, LineKind::Text},
        {"over_chords_is_sung", {"", "do re mi", "Do  Sol"}, LineKind::Text},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // classifyLines judges the whole sheet and lineKindAt only the one line, and they must
        // agree on index 1.
        EXPECT_EQ(classifyLines(c.sheet)[1], c.kind);
        EXPECT_EQ(lineKindAt(c.sheet, 1), c.kind);
    }
}

TEST(LineShape, FirstMisplacedLine)
{
    // first is the index of the first line firstMisplacedLine reports, or NoMisplacedLine when
    // every line fits.
    const struct {
        const char *name;
        Lines sheet;
        std::size_t first;
    } cases[] = {
        {"pairs_fit", {"Do  Sol", "Andate", "", "Canta"}, NoMisplacedLine},
        {"blank_lines_fit_anywhere", {"", "", " ", "Andate", "Do", ""}, NoMisplacedLine},
        {"title_on_a_chord_position", {"Bella ciao", "Do  Sol", "Stamattina"}, 0},
        {"chords_on_a_lyric_position", {"Titolo", "", "", "Do  Sol", "Andate"}, 0},
        {"after_a_blank_verse_break", {"Do  Sol", "Andate", "", "Re  La", "per le strade"}, 3},
        {"inline_chords_never_fit", {"", "[Re]Andate"}, 1},
        {"empty_sheet", {}, NoMisplacedLine},
    };
    // Chord lines pair with the lyric line below, and an empty line can fill a chord position, so
    // in after_a_blank_verse_break index 3 is flagged; an empty sheet has nothing to flag.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstMisplacedLine(c.sheet), c.first);
    }
}

} // namespace
