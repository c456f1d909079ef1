// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/operations.h"

#include "tests/support/dotblanks.h"
#include "tests/support/wholeline.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using namespace melvora;

namespace {

using testsupport::blanks;
using testsupport::wholeLineChain;

// Every name, sign and marker the chains look for, so a pass that touched lyrics would show.
const std::string lyric = "La Sol do re mi fa m - b # Sib Fa# Cb YY A B C D E F G";

// `names` is what the chain makes of the whole line; `sheet`, when the columns change that, is the
// line a pass leaves with every chord back on the column it started on.
struct LineCase {
    const char *name;
    const char *chordLine;
    const char *names;
    const char *sheet = nullptr;
};

void checkPass(ChordOperation op, std::initializer_list<LineCase> cases)
{
    for (const auto &c : cases) {
        EXPECT_EQ(wholeLineChain(op, blanks(c.chordLine)), blanks(c.names)) << c.name;
        Lines sheet{blanks(c.chordLine), lyric};
        runPass(sheet, op);
        EXPECT_EQ(sheet, (Lines{blanks(c.sheet ? c.sheet : c.names), lyric})) << c.name;
    }
}

TEST(EnglishToItalian, WorkedExamples)
{
    checkPass(ChordOperation::EnglishToItalian,
              {
                  {"minor_seventh", "Am7", "Lam7"},
                  {"flat", "Bb", "Sib"},
                  {"sharp_minor", "C#m", "Do#m"},
                  {"bass_after_slash", "F/A", "Fa/La"},
                  {"sharp_bass", "E/G#", "Mi/Sol#"},
                  {"flat_major_seventh", "Ebmaj7", "Mibmaj7"},
                  {"two_blanks_before_do_lose_one", "G7··C", "Sol7·Do"},
                  {"three_blanks_before_sol_lose_two", "Am···G", "Lam·Sol", "Lam··Sol"},
                  {"columns_kept", "C·······G·······Am······F", "Do·····Sol······Lam·····Fa",
                   "Do······Sol·····Lam·····Fa"},
                  {"single_blank_moves_right", "A·B", "La·Si"},
                  {"word_converted_letter_by_letter", "Dance", "Reance", "Dance"},
                  {"new_do_not_converted_again", "Coda", "Dooda", "Coda"},
                  {"german_h_left", "H7", "H7"},
                  {"small_letters_left", "am", "am"},
                  {"italian_name_after_two_blanks_loses_one", "A··Re", "La·Re"},
              });
}

TEST(ItalianToEnglish, WorkedExamples)
{
    checkPass(
        ChordOperation::ItalianToEnglish,
        {
            {"sol", "Sol7", "G7"},
            {"flat", "Sib", "Bb"},
            {"minor_seventh", "Lam7", "Am7"},
            {"bass_after_slash", "Re/Fa#", "D/F#"},
            {"sol_minor", "Solm", "Gm"},
            {"dash_minor", "Fa#-", "F#-"},
            {"suffix_kept", "Mi7sus4", "E7sus4"},
            {"columns_kept", "Do·····Sol······Lam·····Fa", "C·······G·······Am······F",
             "C······G········Am······F"},
            {"blank_before_name_widens", "Do··Sol··Lam··Fa", "C····G···Am···F", "C···G····Am···F"},
            {"sol_after_one_blank", "La·Sol", "A···G", "A··G"},
            {"small_letters", "do·re·mi", "C··D··E"},
            {"capitals", "DO·RE·MI", "C··D··E"},
            {"mixed_case_left", "sOL", "sOL", "G"},
            {"word_converted", "Solo", "Go", "Solo"},
            {"syllable_inside_word", "Strofa", "StroF", "Strofa"},
            {"sol_keeps_its_name_before_a_suffix_in_a", "Solaug", "Gaug"},
            {"sol_before_add", "Soladd9", "Gadd9"},
            {"min_is_a_minor_suffix", "Lamin7", "Amin7"},
        });
}

TEST(MinorToDash, WorkedExamples)
{
    checkPass(ChordOperation::MinorToDash,
              {
                  {"minor_seventh", "Lam7", "La-7"},
                  {"do_minor", "Dom", "Do-"},
                  {"minor_with_bass", "Rem/Fa", "Re-/Fa"},
                  {"capital_m_kept", "Mim", "Mi-"},
                  {"sharp_minor", "Fa#m", "Fa#-"},
                  {"english", "Am", "A-"},
                  {"several_chords", "Lam······Rem······Mi7", "La-······Re-······Mi7"},
                  {"already_dash", "Sol-", "Sol-"},
                  {"maj_italian", "Lamaj7", "La-aj7", "Lamaj7"},
                  {"maj_english", "Cmaj7", "C-aj7", "Cmaj7"},
                  {"dim", "Ladim", "Ladi-", "Ladim"},
                  {"min", "Dmin", "D-in", "D-"},
                  {"no_m", "Mi7sus4", "Mi7sus4"},
                  {"marker_blank_kept", "Am·", "A-·"},
              });
}

TEST(DashToMinor, WorkedExamples)
{
    checkPass(ChordOperation::DashToMinor,
              {
                  {"sol", "Sol-", "Solm"},
                  {"minor_seventh", "La-7", "Lam7"},
                  {"sharp_minor", "Fa#-", "Fa#m"},
                  {"minor_with_bass", "Re-/Fa", "Rem/Fa"},
                  {"english", "D-", "Dm"},
                  {"dash_between_chords", "Do·-·Re", "Do·m·Re", "Do·-·Re"},
                  {"maj_back", "La-aj7", "Lamaj7", "La-aj7"},
                  {"already_m", "Lam", "Lam"},
              });
}

TEST(FlatToSharp, WorkedExamples)
{
    checkPass(ChordOperation::FlatToSharp,
              {
                  {"si_flat", "Sib", "La#"},
                  {"mi_flat_seventh", "Mib7", "Re#7"},
                  {"sol_flat_shrinks", "Solbm", "Fa#m"},
                  {"capitals", "SIb", "LA#"},
                  {"small_letters", "lab", "sol#"},
                  {"la_flat_grows_and_moves_the_rest", "Lab······Sib······Mib",
                   "Sol#······La#······Re#", "Sol#·····La#······Re#"},
                  {"english", "Bbm7", "A#m7"},
                  {"english_bass_natural", "Eb/G", "D#/G"},
                  {"capital_la_flat_not_english", "LAb", "SOL#"},
                  {"capital_re_flat_not_english", "REb", "DO#"},
                  {"word_with_flat", "Abbey", "G#bey", "Abbey"},
                  // Cb is B and Fb is E: writing B# (C) or E# (F) would change the chord.
                  {"c_flat_kept", "Cb", "Cb"},
                  {"f_flat_kept", "Fb", "Fb"},
                  {"italian_white_keys_kept", "Dob·Fab", "Dob·Fab"},
              });
}

TEST(SharpToFlat, WorkedExamples)
{
    checkPass(ChordOperation::SharpToFlat,
              {
                  {"la_sharp", "La#", "Sib"},
                  {"fa_sharp_grows", "Fa#m", "Solbm"},
                  {"capitals", "DO#", "REb"},
                  {"small_letters", "sol#", "lab"},
                  {"several_chords", "Sol#······La#······Do#", "Lab······Sib······Reb",
                   "Lab·······Sib······Reb"},
                  {"english_with_bass", "C#/G#", "Db/Ab"},
                  {"english", "F#m7", "Gbm7"},
                  {"capital_la_sharp_not_english", "LA#", "SIb"},
                  {"capital_fa_sharp_not_english", "FA#", "SOLb"},
                  {"capital_re_sharp_not_english", "RE#", "MIb"},
                  // B# is C and E# is F: writing Cb (B) or Fb (E) would change the chord.
                  {"b_sharp_kept", "B#", "B#"},
                  {"e_sharp_kept", "E#", "E#"},
                  {"italian_white_keys_kept", "Mi#·Si#", "Mi#·Si#"},
              });
}

struct SequenceCase {
    const char *name;
    std::initializer_list<ChordOperation> ops;
    const char *chordLine;
    const char *names;
    const char *sheet = nullptr;
};

TEST(NotationConversions, InSequence)
{
    using enum ChordOperation;
    const SequenceCase cases[] = {
        {"single_blank_grows_on_round_trip", {EnglishToItalian, ItalianToEnglish}, "A·B", "A··B"},
        {"one_or_two_blanks_before_g_grow_by_two",
         {EnglishToItalian, ItalianToEnglish},
         "A··G",
         "A····G",
         "A··G"},
        {"wide_line_comes_back",
         {EnglishToItalian, ItalianToEnglish},
         "C·······G·······Am······F/A··Bb",
         "C·······G·······Am······F/A··Bb",
         "C·······G·······Am······F/A···Bb"},
        {"min_suffix_comes_back", {EnglishToItalian, ItalianToEnglish}, "Amin", "Amin"},
        {"italian_comes_back_capitalised",
         {ItalianToEnglish, EnglishToItalian},
         "do·re·mi",
         "Do·Re·Mi"},
        {"italian_columns_kept",
         {ItalianToEnglish, EnglishToItalian},
         "Do·····Sol······Lam·····Fa#",
         "Do·····Sol······Lam·····Fa#"},
        {"minor_to_dash_twice", {MinorToDash, MinorToDash}, "Lam··Dmin", "La-··D-in", "La-··D-"},
        {"dash_to_minor_twice", {DashToMinor, DashToMinor}, "La-·-", "Lam·m", "Lam·-"},
        {"minor_round_trip", {MinorToDash, DashToMinor}, "Lamaj7·Ladim", "Lamaj7·Ladim"},
        {"flats_come_back",
         {FlatToSharp, SharpToFlat},
         "Sib·Cb·Fb·LAb·solb",
         "Sib·Cb·Fb·LAb·solb"},
        {"sharp_already_there_becomes_flat", {FlatToSharp, SharpToFlat}, "Do#·Mib", "Reb·Mib"},
        {"sharps_come_back",
         {SharpToFlat, FlatToSharp},
         "La#·FA#·sol#·C#·B#",
         "La#·FA#·sol#·C#·B#"},
        {"typed_yy_becomes_blank", {MinorToDash}, "AYY·B", "A··B", "AYY·B"},
    };
    for (const auto &c : cases) {
        std::string line = blanks(c.chordLine);
        Lines sheet{line, lyric};
        for (ChordOperation op : c.ops) {
            line = wholeLineChain(op, line);
            runPass(sheet, op);
        }
        EXPECT_EQ(line, blanks(c.names)) << c.name;
        EXPECT_EQ(sheet, (Lines{blanks(c.sheet ? c.sheet : c.names), lyric})) << c.name;
    }
}

} // namespace
