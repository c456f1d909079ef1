// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/align.h"
#include "transpose/chordline.h"

#include <gtest/gtest.h>

#include <random>

using namespace melvora;

namespace {

// Keeps blank lines such as " " and drops only empty ones, so comparing two sheets through it
// checks that alignment adds or removes empty lines but never alters, drops or reorders a line
// with content.
Lines nonEmpty(const Lines &lines)
{
    Lines kept;
    for (const std::string &line : lines) {
        if (!line.empty())
            kept.push_back(line);
    }
    return kept;
}

// One sheet as typed, and the exact lines alignSheet must return for it.
struct AlignCase {
    const char *name;
    Lines input;
    Lines expected;
};

// Inline chords land on the character column where their syllable starts: "[Re]Andate per le
// [Sol]strade" puts Re at 0 and Sol at 14, the length of "Andate per le ", hence Re plus twelve
// blanks; "Città [Re]più" puts Re at 6 although "Città " takes 7 bytes.
const AlignCase alignCases[] = {
    {"fitting_sheet_unchanged",
     {"Re Mi", "Incolla qui il tuo canto", "Fa#-", "Melvora", "Solb7+", "https://melvora.org", ""},
     {"Re Mi", "Incolla qui il tuo canto", "Fa#-", "Melvora", "Solb7+", "https://melvora.org", ""}},
    {"title_gets_an_empty_chord_line_and_verses_stay_apart",
     {"Tu scendi dalle stelle", "", "Re                La",
      "Tu scendi dalle stelle, o Re del cielo", "", "RIT:", "La7   Re", "O Bambino mio divino"},
     {"", "Tu scendi dalle stelle", "", "", "Re                La",
      "Tu scendi dalle stelle, o Re del cielo", "", "RIT:", "La7   Re", "O Bambino mio divino"}},
    {"web_copy_with_an_empty_line_after_every_line",
     {"Tu scendi dalle stelle", "", "Intro: Re La Re", "", "Re            La", "",
      "Tu scendi dalle stelle, o Re del cielo", "", "Sol     La      Re", "",
      "e vieni in una grotta al freddo, al gelo", ""},
     {"", "Tu scendi dalle stelle", "Intro: Re La Re", "", "Re            La",
      "Tu scendi dalle stelle, o Re del cielo", "Sol     La      Re",
      "e vieni in una grotta al freddo, al gelo", ""}},
    {"web_copy_keeps_a_verse_break",
     {"Do   Sol", "", "Andate per le strade", "", "", "", "Re   La", "", "Canta con me", ""},
     {"Do   Sol", "Andate per le strade", "", "", "Re   La", "Canta con me", ""}},
    {"chord_lines_in_a_row_get_empty_lyrics",
     {"Intro: Do Sol", "Lam  Fa", "Do    Sol", "Andate per le strade"},
     {"Intro: Do Sol", "", "Lam  Fa", "", "Do    Sol", "Andate per le strade"}},
    {"lyric_lines_without_chords",
     {"Do    Sol", "Andate per le strade", "e annunciate", "la pace"},
     {"Do    Sol", "Andate per le strade", "", "e annunciate", "", "la pace"}},
    {"chords_after_lyrics_on_the_wrong_line",
     {"Titolo", "Do    Sol", "Andate"},
     {"", "Titolo", "Do    Sol", "Andate"}},
    {"one_empty_line_serves_as_the_chord_line_of_a_title",
     {"Do  Sol", "Andate", "", "Titolo", "Re  La", "Canta"},
     {"Do  Sol", "Andate", "", "Titolo", "Re  La", "Canta"}},
    {"blank_lines_are_kept",
     {"Titolo", " ", "Do  Sol", "Andate"},
     {"", "Titolo", " ", "", "Do  Sol", "Andate"}},
    {"leading_empty_lines_shrink",
     {"", "", "", "Do  Sol", "Andate"},
     {"", "", "Do  Sol", "Andate"}},
    {"trailing_lines_stay", {"Titolo", "", "", ""}, {"", "Titolo", "", "", ""}},
    {"inline_chords_over_their_syllables",
     {"[Re]Andate per le [Sol]strade"},
     {"Re            Sol", "Andate per le strade"}},
    {"bracket_without_a_chord_stays_text", {"[Coro] [Re]Andate"}, {"       Re", "[Coro] Andate"}},
    {"inline_chords_keep_a_blank_between_them", {"[Do][Sol]Ah"}, {"Do Sol", "Ah"}},
    {"inline_chords_alone_make_a_chord_line",
     {"[Do] [Sol] [Do]", "[Do]Andate per le [Sol]strade"},
     {"Do Sol Do", "", "Do            Sol", "Andate per le strade"}},
    {"inline_chord_at_the_end", {"Ah[Re]"}, {"  Re", "Ah"}},
    {"inline_columns_count_characters_not_bytes", {"Città [Re]più"}, {"      Re", "Città più"}},
    // Chords a lyric line ends with join its chord line, in the columns where they stood.
    {"chords_in_brackets_ending_the_lyrics",
     {"Do          Sol", "la gente canta e balla in piazza (do la-)"},
     {"Do          Sol                  do la-", "la gente canta e balla in piazza"}},
    {"run_of_chords_after_the_lyrics",
     {"Re", "...la fine del mio canto.   MI-7 LA7 RE"},
     {"Re                          MI-7 LA7 RE", "...la fine del mio canto."}},
    {"trailing_chords_without_a_chord_line_get_one",
     {"canta in piazza (do la-)"},
     {"                do la-", "canta in piazza"}},
    {"a_chord_closing_the_lyrics_alone_stays",
     {"G", "we walked over the hill F"},
     {"G", "we walked over the hill F"}},
    {"lower_case_notes_under_chords_are_lyrics",
     {"Do      Sol", "do re mi", "Canta"},
     {"Do      Sol", "do re mi", "", "Canta"}},
    // What comes out of brackets without a chord reads as a label: a line of its own, laid out
    // so that aligning again and the placement warning find nothing to do.
    {"annotation_alone_becomes_a_label",
     {"[Re]Andate per le [Sol]strade", "[*Rit.]Alleluia"},
     {"Re            Sol", "Andate per le strade", "", "Rit.", "", "Alleluia"}},
    {"no_chord_alone_becomes_a_label", {"[N.C.]Amen"}, {"", "N.C.", "", "Amen"}},
    {"brackets_lifted_as_the_judge_reads_them", {"[NC(]Amen"}, {"", "NC(", "", "Amen"}},
    {"annotation_over_note_names",
     {"Sol", "[*Rit.]la mi", "Amen"},
     {"Sol", "", "", "Rit.", "", "la mi", "", "Amen"}},
    {"chords_left_after_the_brackets", {"C G7 C[N.C.] F C"}, {"", "      N.C.", "C G7 C F C"}},
    {"annotation_joins_chords_that_stay_chords",
     {"Do  Sol", "do re mi [*x2]"},
     {"Do  Sol  x2", "do re mi "}},
    {"annotation_kept_off_chords_it_would_make_text",
     {"Do  Sol", "Andate per le strade   [*Rit.]"},
     {"Do  Sol", "", "", "                       Rit.", "", "Andate per le strade   "}},
};

// Each case checks three things: the exact output, that firstMisplacedLine finds nothing out of
// place in it, and that aligning the output again returns it unchanged.
TEST(Align, Cases)
{
    // SCOPED_TRACE attaches the case name to every failure inside the loop body.
    for (const AlignCase &c : alignCases) {
        SCOPED_TRACE(c.name);
        const Lines once = alignSheet(c.input);
        EXPECT_EQ(once, c.expected);
        EXPECT_EQ(firstMisplacedLine(once), NoMisplacedLine);
        EXPECT_EQ(alignSheet(once), once);
    }
}

// Sheets with an inline line are left out, because their bracketed chords are lifted onto a chord
// line of their own, so their non-empty lines differ from the input by design.
TEST(Align, KeepsEveryNonEmptyLineInOrder)
{
    for (const AlignCase &c : alignCases) {
        bool hasInline = false;
        for (const std::string &line : c.input)
            hasInline = hasInline || lineShape(line) == LineShape::Inline;
        if (hasInline)
            continue;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nonEmpty(alignSheet(c.input)), nonEmpty(c.input));
    }
}

// Sheets put together at random from real kinds of lines, so every mix of neighbours meets.
TEST(Align, RandomSheetsFitKeepTheirLinesAndStayPut)
{
    // The empty string is listed twice so that empty lines come up about twice as often as any
    // other piece.
    const char *const pieces[] = {
        "",
        "",
        " ",
        "Do    Sol",
        "Andate per le strade",
        "RIT:",
        "Intro: Re La",
        "la mi",
        "do re mi",
        "La la la",
        "Lam  Fa",
        "Tu scendi dalle stelle",
        "[Re]Canta [Sol]con me",
        "[Coro]",
        "G   D/F#",
        "Amazing grace",
        "Re Mi",
        "\tSol\tRe",
        "x2",
    };
    // The fixed seed makes the 2000 sheets the same on every run, so a failure traced below can be
    // reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        Lines sheet;
        // Sizes run from 0 to 13 lines, so the empty sheet is drawn too.
        const int size = static_cast<int>(random() % 14);
        for (int i = 0; i < size; ++i)
            sheet.push_back(pieces[random() % std::size(pieces)]);
        const Lines once = alignSheet(sheet);
        // The trace prints the whole input sheet with any failure that follows.
        SCOPED_TRACE(::testing::PrintToString(sheet));
        // ASSERT ends the test at the first bad sheet rather than reporting it again for each
        // later check.
        ASSERT_EQ(firstMisplacedLine(once), NoMisplacedLine);
        ASSERT_EQ(alignSheet(once), once);
        bool hasInline = false;
        for (const std::string &line : sheet)
            hasInline = hasInline || lineShape(line) == LineShape::Inline;
        // The line-keeping check is skipped for inline sheets for the same reason as in the test
        // above.
        if (!hasInline) {
            ASSERT_EQ(nonEmpty(once), nonEmpty(sheet));
        }
    }
}

} // namespace
