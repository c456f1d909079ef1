// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/legend.h"
#include "transpose/operations.h"
#include "transpose/pass.h"
#include "transpose/sheetcommands.h"
#include "transpose/workline.h"

#include <gtest/gtest.h>

using namespace melvora;

namespace {

// Stand-ins for chord operations, which see one chord with the end marker at a time: they consume
// the blank of the marker or leave it.
void sharpen(std::string &line)
{
    // Mimics a semitone step on one note: "Do " becomes "Do#", eating the blank.
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 3, "Do ") == 0) {
            out += "Do#";
            i += 2;
        } else {
            out += line[i];
        }
    }
    line = out;
}

void identity(std::string &) {}

struct PassCase {
    const char *name;
    Lines sheet;
    Lines expected;
    void (*op)(std::string &);
};

const PassCase passCases[] = {
    {"empty_sheet_stays_empty", {}, {}, sharpen},
    {"only_line_empty_gives_no_lines", {""}, {}, identity},
    {"one_line_paired_then_trimmed", {"Do"}, {"Do#"}, sharpen},
    {"lyric_lines_unchanged", {"Do", "Do re Do", "Mi Do"}, {"Do#", "Do re Do", "Mi Do#"}, sharpen},
    {"final_empty_lyric_dropped", {"Do", ""}, {"Do#"}, sharpen},
    {"empty_then_blank_trimmed", {"Mi", "testo", " ", ""}, {"Mi", "testo"}, identity},
    {"long_empty_runs_only_shortened",
     {"Do", "testo", "", "", ""},
     {"Do#", "testo", "", ""},
     sharpen},
    {"odd_sheet_ending_in_empty_line_loses_it",
     {"Re Mi", "a", "Fa#-", "b", "Solb7+", "c", ""},
     {"Re Mi", "a", "Fa#-", "b", "Solb7+", "c"},
     identity},
    {"empty_chord_line_stays_empty", {"", "testo"}, {"", "testo"}, identity},
    {"blank_chord_line_stays_blank", {" ", "testo"}, {" ", "testo"}, identity},
    {"words_on_a_chord_line_kept", {"AYY B YY", "YY"}, {"AYY B YY", "YY"}, identity},
    {"at_most_four_lines_trimmed",
     {"x", "y", " ", "", " ", "", " ", ""},
     {"x", "y", " ", ""},
     identity},
};

TEST(ChordLinePass, Cases)
{
    for (const auto &c : passCases)
        EXPECT_EQ(chordLinePass(c.sheet, c.op), c.expected) << c.name;
}

TEST(ChordLinePass, OperationSeesMarkerAndWorkLineKeepsLastChordLine)
{
    std::vector<std::string> seen;
    chordLinePass({"Do", "a", "Re", "b"}, [&](std::string &line) { seen.push_back(line); });
    EXPECT_EQ(seen, (std::vector<std::string>{"Do YY", "Re YY"}));
    EXPECT_EQ(WorkLine, "Re");
}

TEST(TrailingTrim, OneEmptyThenOneBlank)
{
    Lines lines{"a", " ", ""};
    trimTrailingLines(lines);
    EXPECT_EQ(lines, (Lines{"a"}));
    Lines blanks{"a", "  "};
    trimTrailingLines(blanks);
    EXPECT_EQ(blanks, (Lines{"a", "  "}));
    Lines none;
    trimTrailingLines(none);
    EXPECT_TRUE(none.empty());
}

// Every chord of a chord line moves, however the sheet writes it, and what is no chord stays.
TEST(ChordLinePass, EveryChordFound)
{
    const SheetCommand upEnglish{SheetCommand::Kind::EnglishRoute, {}, Direction::Up, 1};
    const SheetCommand up = sheetCommand(CommandId::Up);
    const SheetCommand toneDownEnglish = sheetCommand(CommandId::ToneDownEnglish);
    const SheetCommand engIta = sheetCommand(CommandId::EnglishToItalian);
    const SheetCommand sharpFlat = sheetCommand(CommandId::SharpToFlat);
    const struct {
        const SheetCommand &command;
        const char *line;
        const char *expected;
    } cases[] = {
        {up, "Do La- Sol Fa Do SolDo", "Do# La#m Sol# Fa# Do# Sol#Do#"},
        {up, "Do La- Sol Fa Do SolDa", "Do# La#m Sol# Fa# Do# SolDa"},
        {up, "SOL RE LA RE SOI- MI- LA", "Sol# Re# La# Re# SOI- Fam La#"},
        {up, "RE MI7LA LA7", "Re# Fa7La# La#7"},
        // Sequences: each part moves and stays against the one before it.
        {up, "DO/LAm/FA/SOL", "Do#/La#m/Fa#/Sol#"},
        {up, " DO     RE\xE2\x86\x92SOL", " Do#    Re#\xE2\x86\x92Sol#"},
        {upEnglish, "Dmaj7-C#m7-Bm7-Emaj (x2)", "D#maj7-Dm7-Cm7-Fmaj (x2)"},
        // Two parts over a slash are a chord over its bass; over a dash, two chords; a dash
        // before a slash is the minor sign.
        {up, "LA/RE  Sol-Re  La-/Re", "La#/Re# Sol#-Re# La#m/Re#"},
        // Notes and labels between the chords stay as written.
        {up, "Int .Re Sol Re Sol", "Int .Re# Sol# Re# Sol#"},
        {up, "INTRO:    (*)     Sib/DO/FA  2 v.   +   FA  (2 giri)",
         "INTRO:    (*)     Si/Do#/Fa# 2 v.   +   Fa# (2 giri)"},
        {upEnglish, "Strum. D- F G- D- Bb A7", "Strum. D#m F# G#m D#m B A#7"},
        // The semitone steps read Italian names: English chords go the English route.
        {up, "Strum. D- F G-", "Strum. D#m F# G#m"},
        {up, "Do    G7    Lam", "Do#   G#7   La#m"},
        {upEnglish, "| Am | Am | Am | Am | <--", "| A#m | A#m | A#m | A#m | <--"},
        // Lower-case minor chords among English capitals keep their case.
        {upEnglish, "C a F G", "C# a# F# G#"},
        {toneDownEnglish, "G  d  e  C", "F  c  d  A#"},
        // Into Italian names a small minor writes its minor out; a flat stays a small letter.
        {engIta, "C   d   G", "Do  rem Sol"},
        {sharpFlat, "C  f#  G", "C  gb  G"},
        // Spellings the chains do not know move by pitch, their suffix as written.
        {upEnglish, "Cmi7 F", "C#mi7 F#"},
        {up, "F  Cno3  G  Am", "F# C#no3 G# A#m"},
        {up, "C Co7 F G", "C# C#o7 F# G#"},
        {up, "Sol  Do7.11+  Re", "Sol# Do#7.11+ Re#"},
        // Sheets written in small letters keep them; a lyric of note names stays a lyric.
        {up, "em c am g d", "fm c# a#m g# d#"},
        {up, "f#m | A | E | c#m", "gm  | A# | F | dm"},
        {up, "a bad egg", "a bad egg"},
        // Repeat signs, bar lines and brackets a web page left stay beside their chords.
        {up, "D - G - //: D A ://", "D# - G# - //: D# A# ://"},
        {up, "G]  Em  [C", "G#] Fm  [C#"},
        {up, "C ///  G ///", "C# /// G# ///"},
        // Chords typed together are two chords.
        {up, "SolDo  Re  AmE7", "Sol#Do# Re# A#mF7"},
        // Lines that are no chord lines stay as written, however many note names they hold.
        {up, "Tuning: E A D G B E", "Tuning: E A D G B E"},
        {up, "A Te che sei del mondo", "A Te che sei del mondo"},
        {upEnglish, "You're here", "You're here"},
    };
    for (const auto &c : cases) {
        Lines sheet{c.line, "lode a te"};
        runSheetCommand(sheet, c.command);
        EXPECT_EQ(sheet, (Lines{c.expected, "lode a te"})) << c.line;
    }
}

} // namespace

// Section names written before the chords are not chords: no command may rewrite them, while
// the chords after them move as on any chord line.
TEST(ChordLinePass, SectionNamesBeforeChordsAreKept)
{
    const struct {
        const char *line;
        const char *label;
    } lines[] = {
        {"Strofa 2:   Do    Sol", "Strofa 2:"},
        {"RIT:  La-  Mi7", "RIT:"},
        {"Solo: Re  La", "Solo:"},
        {"Coda  C  G", "Coda"},
        {"Intro: C G |Am F|", "Intro:"},
        {"[Chorus]  G  D/F#", "[Chorus]"},
        {"Pre-chorus:  Fa  Sol", "Pre-chorus:"},
        {"Refrain: D  A", "Refrain:"},
    };
    for (const auto op : {ChordOperation::SemitoneUp, ChordOperation::SemitoneDown,
                          ChordOperation::EnglishToItalian, ChordOperation::ItalianToEnglish,
                          ChordOperation::MinorToDash, ChordOperation::DashToMinor,
                          ChordOperation::FlatToSharp, ChordOperation::SharpToFlat}) {
        for (const auto &l : lines) {
            Lines sheet{l.line, "testo"};
            runPass(sheet, op);
            EXPECT_TRUE(sheet.front().starts_with(l.label))
                << l.line << " became " << sheet.front() << " (" << static_cast<int>(op) << ")";
        }
    }
    Lines sheet{"Strofa 2:   Do    Sol", "Tu scendi dalle stelle"};
    runPass(sheet, ChordOperation::SemitoneUp);
    EXPECT_EQ(sheet, (Lines{"Strofa 2:   Do#   Sol#", "Tu scendi dalle stelle"}));
    // The same words as lyrics on a chord line stay as written.
    sheet = {"Solo la notte"};
    runPass(sheet, ChordOperation::SemitoneUp);
    EXPECT_EQ(sheet, (Lines{"Solo la notte"}));
}

namespace {

std::vector<Frets> fakeFingerings(std::string_view chord)
{
    if (chord == "C#")
        return {Frets{-1, 4, 6, 6, 6, 4}};
    if (chord == "D")
        return {Frets{-1, 10, 12, 12, 12, 10}, Frets{-1, -1, 0, 2, 3, 2}};
    return {};
}

} // namespace

// A legend's fingering becomes the new chord's, written as the legend writes it; a chord with no
// fingering keeps the old one, which the warning then names.
TEST(ChordLinePass, LegendsGetTheNewChordsFingering)
{
    setFingeringSource(&fakeFingerings);
    const struct {
        const char *line;
        int semitones;
        const char *expected;
        const char *stale;
    } cases[] = {
        {"C x32010", 1, "C# x46664", ""},
        {"C (x-3-2-0-1-0)", 1, "C# (x-4-6-6-6-4)", ""},
        {"C  X32010", 2, "D  XX0232", ""},  // a compact form takes no fret above the ninth
        {"C: x32010", 1, "C#: x46664", ""}, // a colon after the chord
        {"Am x02210", 1, "A#m x02210", "A#m x02210"},
    };
    for (const auto &c : cases) {
        Lines sheet{c.line, "testo"};
        semitoneSteps(sheet, Direction::Up, c.semitones);
        EXPECT_EQ(sheet.front(), c.expected) << c.line;
        EXPECT_EQ(staleLegend(sheet.front()), c.stale) << c.line;
    }
    setFingeringSource(nullptr);
    Lines sheet{"C x32010", "testo"};
    runPass(sheet, ChordOperation::SemitoneUp);
    EXPECT_EQ(sheet.front(), "C# x32010");
    EXPECT_EQ(staleLegend(sheet.front()), "C# x32010");
}
