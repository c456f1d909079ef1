// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/operations.h"
#include "transpose/sheetcommands.h"

#include "tests/support/wholeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

using namespace melvora;

namespace {

// Trailing and doubled blanks are part of the result, so the tables write each blank as '_'.
std::string blanks(std::string text)
{
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// A lyric line full of note names, which no chord command may touch.
const std::string Lyric = "la mi do re, sol fa si";

std::string passOverChordLine(ChordOperation op, const std::string &line)
{
    Lines sheet{blanks(line), Lyric};
    runPass(sheet, op);
    EXPECT_EQ(sheet.size(), 2u) << line;
    EXPECT_EQ(sheet.back(), Lyric) << line;
    return sheet.front();
}

// `expected` is what the chain makes of the whole line; `sheet`, where the columns change that, is
// the line a pass leaves with every chord back on the column it started on.
struct ChordCase {
    const char *name;
    const char *line;
    const char *expected;
    const char *sheet = nullptr;
};

void checkChordLines(ChordOperation op, std::span<const ChordCase> cases)
{
    for (const auto &c : cases) {
        EXPECT_EQ(testsupport::wholeLineChain(op, blanks(c.line)), blanks(c.expected)) << c.name;
        EXPECT_EQ(passOverChordLine(op, c.line), blanks(c.sheet ? c.sheet : c.expected)) << c.name;
    }
}

const ChordCase upCases[] = {
    {"mi_keeps_marker_blank", "Mi", "Fa"},
    {"do_sharp_takes_marker_blank", "Do", "Do#_", "Do#"},
    {"si_to_do", "Si", "Do"},
    {"seventh", "Si7", "Do7"},
    {"raised_sharp_minor_loses_placeholder", "La#m", "Sim"},
    {"raised_sharp_at_end_keeps_width", "Do#", "Re_", "Re"},
    {"flat_goes_through_sharp", "Sib", "Si_", "Si"},
    {"flat_with_unknown_suffix", "Solb7+", "Sol7+"},
    {"slash_chord_and_bass", "Do/Sol", "Do#/Sol#_", "Do#/Sol#"},
    {"slash_chord_sharp_bass", "Mi/Sol#", "Fa/La_", "Fa/La"},
    {"chords_touching_after_sharp_are_separated", "Re_Mi", "Re#_Fa"},
    {"scale_keeps_its_blanks", "Do_Re_Mi_Fa_Sol_La_Si", "Do#_Re#_Fa_Fa#_Sol#_La#_Do"},
    {"two_blanks_give_one_to_the_sharp", "Do__Sol__Lam__Mi7", "Do#_Sol#_La#m__Fa7",
     "Do#_Sol#_La#m_Fa7"},
    {"minus_stays_after_raised_sharp", "Fa#-", "Sol-"},
    {"minus_after_natural_becomes_m", "La-", "La#m"},
    {"m7_stays_after_raised_sharp", "Fa#m7", "Solm7"},
    {"first_suffix_char_picks_group_m7", "Dom7", "Do#m7"},
    {"first_suffix_char_picks_group_7plus", "Do7+", "Do#7+"},
    {"capital_maj", "DoMaj7", "Do#Maj7"},
    {"added_second", "Do2", "Do#2"},
    {"suspended", "Dosus4", "Do#sus4"},
    {"bracket", "Do(9)", "Do#(9)"},
    {"white_key_spellings_keep_their_width", "Dob_Fab_Mi#_Si#", "Do__Fa__Fa#_Do#"},
    {"mi_before_suffix_raised_once", "Misus4_Mi5_Siaug", "Fasus4_Fa5_Doaug"},
    {"min_is_minor", "Lamin_Domin7", "La#min_Do#min7"},
    {"bar_and_bracket_after_root", "|Re_|(Mi)|", "|Re#|(Fa)|", "|Re#_|(Fa)|"},
    {"lower_case_name", "re", "Re#_", "Re#"},
    {"case_forms_normalised", "do_RE_sOL_SoL_SOl_lA", "Do#_Re#_Sol#_Sol#_Sol#_La#_",
     "Do#_Re#_Sol#_Sol#_Sol#_La#"},
    {"unlisted_mixed_case_moved_by_pitch", "sOl", "sOl", "Sol#"},
    {"word_kept", "dove", "Dove", "dove"},
    {"names_inside_words_kept", "amico", "aMico", "amico"},
    {"typed_placeholder_kept", "Doxx", "Do_", "Doxx"},
    {"typed_placeholder_before_a_chord_kept", "xx_Do", "__Do#_", "xx_Do"},
    {"empty_chord_line", "", ""},
};

const ChordCase downCases[] = {
    {"mi_to_sharp_takes_marker_blank", "Mi", "Re#_", "Re#"},
    {"fa_to_mi", "Fa", "Mi_", "Mi"},
    {"do_to_si", "Do", "Si_", "Si"},
    {"si_to_la_sharp", "Si", "La#_", "La#"},
    {"lowered_sharp_at_end_keeps_width", "Do#", "Do_", "Do"},
    {"flat_lab", "Lab", "Sol_", "Sol"},
    {"flat_sib", "Sib", "La_", "La"},
    {"flat_with_unknown_suffix", "Solb7+", "Fa7+"},
    {"seventh", "Si7", "La#7"},
    {"lowered_sharp_minor", "La#m", "Lam"},
    {"slash_chord_and_bass", "Do/Sol", "Si/Fa#_", "Si/Fa#"},
    {"slash_chord_sharp_bass", "Mi/Sol#", "Re#/Sol_", "Re#/Sol"},
    {"sharps_separated_re_mi", "Re_Mi", "Do#_Re#_", "Do#_Re#"},
    {"sharps_separated_la_si", "La_Si", "Sol#_La#_", "Sol#_La#"},
    {"placeholders_before_blanks_become_blanks", "Do__Fa__Sol", "Si__Mi__Fa#_", "Si__Mi__Fa#"},
    {"widths_change", "Do__Sol__Lam__Mi7", "Si__Fa#_Sol#m__Re#7", "Si__Fa#__Sol#m_Re#7"},
    {"minus_stays_after_lowered_sharp", "Fa#-", "Fa-"},
    {"minus_after_natural_becomes_m", "La-", "Sol#m"},
    {"m7_stays", "Fa#m7", "Fam7"},
    {"first_suffix_char_picks_group_m7", "Dom7", "Sim7"},
    {"first_suffix_char_picks_group_7plus", "Do7+", "Si7+"},
    {"capital_maj", "DoMaj7", "SiMaj7"},
    {"white_key_spellings", "Dob_Fab_Mi#_Si#", "La#_Re#_Mi__Si_", "La#_Re#_Mi__Si"},
    {"fa_before_suffix_lowered_once", "Fasus4_Fa5_Doaug", "Misus4_Mi5_Siaug"},
    {"lower_case_name", "re", "Do#_", "Do#"},
    {"word_kept", "dove", "Dove", "dove"},
    {"empty_chord_line", "", ""},
    // A lowered Fa or Do must not run into the chord after it.
    {"lowered_fa_stays_apart", "Fa_Do", "Mi_Si_", "Mi_Si"},
    {"lowered_do_stays_apart", "Do_Fa", "Si_Mi_", "Si_Mi"},
    {"lowered_fa_before_sharp", "Fa_Sol", "Mi_Fa#_", "Mi_Fa#"},
    {"lowered_fa_before_bracket", "Fa_Do(9)", "Mi_Si(9)"},
    {"scale_stays_apart", "Do_Re_Mi_Fa_Sol_La_Si", "Si_Do#_Re#_Mi_Fa#_Sol#_La#_",
     "Si_Do#_Re#_Mi_Fa#_Sol#_La#"},
};

TEST(SemitoneUp, ChordLines)
{
    checkChordLines(ChordOperation::SemitoneUp, upCases);
}

TEST(SemitoneDown, ChordLines)
{
    checkChordLines(ChordOperation::SemitoneDown, downCases);
}

// Checks every row of both tables against pitch arithmetic, so a mistyped literal shows up.
TEST(Semitone, EveryRootAndSuffixMovesOneSemitone)
{
    const char *const written[] = {"Do",  "Do#", "Re",   "Re#", "Mi",  "Fa",
                                   "Fa#", "Sol", "Sol#", "La",  "La#", "Si"};
    struct Root {
        const char *name;
        int pitch;
        bool natural;
    };
    const Root roots[] = {
        {"Do", 0, true},    {"Re", 2, true},    {"Mi", 4, true},    {"Fa", 5, true},
        {"Sol", 7, true},   {"La", 9, true},    {"Si", 11, true},   {"Do#", 1, false},
        {"Re#", 3, false},  {"Fa#", 6, false},  {"Sol#", 8, false}, {"La#", 10, false},
        {"Reb", 1, false},  {"Mib", 3, false},  {"Solb", 6, false}, {"Lab", 8, false},
        {"Sib", 10, false}, {"Dob", 11, false}, {"Fab", 4, false},  {"Mi#", 5, false},
        {"Si#", 0, false},
    };
    const char *const suffixes[] = {"",         "dim",      "m",        "-",    "7",   "4",   "6",
                                    "9",        "11",       "13",       "+",    "/",   "sus", "add",
                                    "aug",      "M",        "2",        "5",    "(",   ")",   "|",
                                    "\xC2\xB0", "\xC3\xB8", "\xCE\x94", "\xB0", "\xF8"};
    const struct {
        ChordOperation op;
        int shift;
    } directions[] = {{ChordOperation::SemitoneUp, 1}, {ChordOperation::SemitoneDown, 11}};

    for (const auto &d : directions) {
        for (const auto &root : roots) {
            for (const std::string suffix : suffixes) {
                Lines sheet{root.name + suffix};
                runPass(sheet, d.op);
                ASSERT_EQ(sheet.size(), 1u);
                std::string got = sheet.front();
                got.erase(got.find_last_not_of(' ') + 1);
                const std::string kept = root.natural && suffix == "-" ? "m" : suffix;
                EXPECT_EQ(got, written[(root.pitch + d.shift) % 12] + kept)
                    << root.name << suffix << (d.shift == 1 ? " up" : " down");
            }
        }
    }
}

TEST(Semitone, TwelvePassesFromDo)
{
    const struct {
        ChordOperation op;
        std::vector<std::string> expected;
    } runs[] = {
        {ChordOperation::SemitoneUp,
         {"Do#_", "Re__", "Re#_", "Mi__", "Fa__", "Fa#_", "Sol__", "Sol#_", "La__", "La#_", "Si__",
          "Do__"}},
        {ChordOperation::SemitoneDown,
         {"Si_", "La#", "La_", "Sol#", "Sol_", "Fa#", "Fa_", "Mi_", "Re#", "Re_", "Do#", "Do_"}},
    };
    for (const auto &run : runs) {
        std::string whole = "Do";
        Lines sheet{whole};
        for (const auto &expected : run.expected) {
            whole = testsupport::wholeLineChain(run.op, whole);
            EXPECT_EQ(whole, blanks(expected));
            runPass(sheet, run.op);
            EXPECT_EQ(sheet, (Lines{whole.substr(0, whole.find_last_not_of(' ') + 1)}));
        }
    }
}

// An octave either way must bring every chord back to its column; joined chords would stop moving.
// The chain alone over the whole line gives the names back but not the blanks.
TEST(Semitone, TwelvePassesBringTheChordsBack)
{
    for (const auto op : {ChordOperation::SemitoneUp, ChordOperation::SemitoneDown}) {
        std::string whole = "Do Re Mi";
        Lines sheet{"Do   Re   Mi7   Sol#m"};
        for (int i = 0; i < 12; ++i) {
            whole = testsupport::wholeLineChain(op, whole);
            runPass(sheet, op);
        }
        EXPECT_EQ(whole, "Do  Re  Mi  ") << static_cast<int>(op);
        EXPECT_EQ(sheet, (Lines{"Do   Re   Mi7   Sol#m"})) << static_cast<int>(op);
    }
}

TEST(Semitone, UpThenDownGivesTheLineBack)
{
    const ChordCase cases[] = {
        {"do_gains_two_blanks", "Do", "Do__"},
        {"mi_gains_one_blank", "Mi", "Mi_"},
        {"sheet_line", "Do______Lam___Fa/La___Sol7", "Do______Lam___Fa/La___Sol7"},
    };
    for (const auto &c : cases) {
        std::string whole = blanks(c.line);
        Lines sheet{whole};
        for (const auto op : {ChordOperation::SemitoneUp, ChordOperation::SemitoneDown}) {
            whole = testsupport::wholeLineChain(op, whole);
            runPass(sheet, op);
        }
        EXPECT_EQ(whole, blanks(c.expected)) << c.name;
        EXPECT_EQ(sheet, (Lines{blanks(c.line)})) << c.name;
    }
}

TEST(Semitone, StartingSheet)
{
    const Lines start{"Re Mi", "Nome Cognome", "Fa#-", "www.example.it", "Solb7+", "Grazie", ""};
    const struct {
        ChordOperation op;
        Lines expected;
    } runs[] = {
        {ChordOperation::SemitoneUp,
         {"Re# Fa", "Nome Cognome", "Sol-", "www.example.it", "Sol7+", "Grazie"}},
        {ChordOperation::SemitoneDown,
         {"Do# Re#", "Nome Cognome", "Fa-", "www.example.it", "Fa7+", "Grazie"}},
    };
    for (const auto &run : runs) {
        Lines sheet = start;
        runPass(sheet, run.op);
        EXPECT_EQ(sheet, run.expected) << static_cast<int>(run.op);
    }
}

// Where every chord has room, stepping at once lays the sheet out as single passes in a row do.
TEST(SemitoneSteps, SameAsSinglePassesInARow)
{
    const Lines start{"Do      Lam", "testo", "Fa    Do/Sol#", "", "Sib7  Re-"};
    for (const auto direction : {Direction::Up, Direction::Down}) {
        const ChordOperation op =
            direction == Direction::Up ? ChordOperation::SemitoneUp : ChordOperation::SemitoneDown;
        Lines single = start;
        for (int n = 0; n <= 12; ++n) {
            Lines stepped = start;
            semitoneSteps(stepped, direction, n);
            EXPECT_EQ(stepped, single) << n << (direction == Direction::Up ? " up" : " down");
            runPass(single, op);
        }
    }
}

TEST(SemitoneSteps, TonesUp)
{
    const struct {
        const char *name;
        int semitones;
        const char *expected;
    } cases[] = {
        {"one_tone", 2, "Re______Sim"},
        {"two_tones", 4, "Mi______Do#m"},
    };
    for (const auto &c : cases) {
        Lines sheet{blanks("Do______Lam")};
        semitoneSteps(sheet, Direction::Up, c.semitones);
        EXPECT_EQ(sheet, (Lines{blanks(c.expected)})) << c.name;
    }
}

} // namespace
