// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/chordpro.h"
#include "files/textfile.h"
#include "transpose/align.h"
#include "transpose/chordline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace melvora;

namespace fs = std::filesystem;

namespace {

Lines readLines(const fs::path &path)
{
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return decodeText(bytes.str()).lines;
}

std::vector<fs::path> filesIn(const char *folder, bool (*wanted)(const fs::path &))
{
    std::vector<fs::path> paths;
    for (const auto &entry : fs::directory_iterator(folder)) {
        if (wanted(entry.path()))
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool isChordProFixture(const fs::path &path)
{
    return isChordProName(path.filename().string());
}

bool isSheet(const fs::path &path)
{
    return path.extension() == ".txt";
}

// A tab in a chord line comes back as the blanks that reach the same column.
std::string expandedTabs(const std::string &line)
{
    std::string out;
    for (const char c : line) {
        if (c == '\t')
            out.append(8 - out.size() % 8, ' ');
        else
            out += c;
    }
    return out;
}

std::string rightTrimmed(std::string line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

// Songs written as ChordPro's documentation shows, beside the sheet each should become.
TEST(ChordPro, RealSongsBecomeChordsOverLyrics)
{
    const auto songs = filesIn(MELVORA_CHORDPRO_DIR, isChordProFixture);
    ASSERT_GE(songs.size(), 3u);
    for (const fs::path &song : songs) {
        SCOPED_TRACE(song.filename().string());
        fs::path expected = song;
        expected.replace_extension(".expected.txt");
        EXPECT_EQ(chordProToSheet(readLines(song)), readLines(expected));
    }
}

TEST(ChordPro, ExportedSongReadsBackToTheSamePairs)
{
    std::vector<Lines> sheets;
    for (const fs::path &song : filesIn(MELVORA_CHORDPRO_DIR, isChordProFixture))
        sheets.push_back(chordProToSheet(readLines(song)));
    // Sheets as found on public pages, laid out in pairs as the window's "Allinea" does.
    for (const fs::path &page : filesIn(MELVORA_REALSHEETS_DIR, isSheet)) {
        Lines sheet = alignSheet(readLines(page));
        bool directives = false;
        for (std::string &line : sheet) {
            line = rightTrimmed(line.find('\t') != std::string::npos &&
                                        lineShape(line) == LineShape::Chord
                                    ? expandedTabs(line)
                                    : std::move(line));
            directives = directives || line.starts_with('{');
        }
        // A page that already wrote ChordPro's directives has them read as such; a last chord
        // line without its lyric comes back with an empty one.
        if (sheet.size() % 2 == 1)
            sheet.emplace_back();
        if (!directives)
            sheets.push_back(std::move(sheet));
    }
    ASSERT_GE(sheets.size(), 25u);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        SCOPED_TRACE(i);
        const Lines exported = sheetToChordPro(sheets[i]);
        EXPECT_EQ(chordProToSheet(exported), sheets[i]);
    }
}

TEST(ChordPro, LyricUnderAChordLineReadsBackTheSame)
{
    for (const auto &[song, expected] : std::initializer_list<std::pair<Lines, Lines>>{
             {{"C\t  F", "O holy night "}, {"C         F", "O holy night"}},
             {{"[*Rit.]Alleluia"}, {"", "Rit.", "", "Alleluia"}},
             {{"[NC]C"}, {"", "NC", "C", ""}},
             {{"[G]\tG"}, {"G", "", "        G", ""}},
             {{"[*\tRe]Amen"}, {"        Re", "Amen"}},
         }) {
        const Lines sheet = chordProToSheet(song);
        EXPECT_EQ(sheet, expected);
        EXPECT_EQ(chordProToSheet(sheetToChordPro(sheet)), sheet);
    }
    // A chord line in cp1252 over a lyric that reads as UTF-8, a bracket left open before a
    // chord, a bracket among the chords.
    for (const Lines &sheet :
         {Lines{"W\x87  A>D", "\xC4\x85"}, Lines{"       Re", "[Coro"}, Lines{"A ]:", ""}})
        EXPECT_EQ(chordProToSheet(sheetToChordPro(sheet)), sheet);
}

// What ChordPro cannot say as read (a bracket left open among chords, a later title that reads as
// chords) is read as the sheet it settles to: exporting and opening again changes nothing.
TEST(ChordPro, SongThatWritingWouldChangeIsReadAsItSettles)
{
    for (const auto &[song, lastWords] : std::initializer_list<std::pair<Lines, const char *>>{
             {{"[Do] [FA] [Sol] [Deddo e al [Sol]gelo."}, "al gelo."},
             {{"{title: Gloria}", "{subtitle: x}", "{title: Re La}", "Alleluia"}, "Alleluia"},
         }) {
        for (const Lines &sheet : {chordProToSheet(song), chordProToSheet(sheetToChordPro(song))}) {
            EXPECT_EQ(chordProToSheet(sheetToChordPro(sheet)), sheet);
            EXPECT_TRUE(sheet.back().ends_with(lastWords) ||
                        sheet[sheet.size() - 2].ends_with(lastWords))
                << "the song's end is still there";
        }
    }
}

struct ExportCase {
    const char *name;
    Lines sheet;
    Lines chordPro;
};

const ExportCase exportCases[] = {
    {"chords_inside_the_lyric_at_their_columns",
     {"Re            Sol", "Andate per le strade"},
     {"[Re]Andate per le [Sol]strade"}},
    {"chords_past_the_lyric_keep_their_columns",
     {"Do    Fa   Sol", "Tu scendi"},
     {"[Do]Tu sce[Fa]ndi  [Sol]"}},
    {"accented_letters_count_as_one_column", {"    La", "perché"}, {"perc[La]hé"}},
    {"chords_alone", {"La  Mi", ""}, {"[La]    [Mi]"}},
    {"first_line_alone_is_the_title",
     {"", "Tu scendi dalle stelle", "", "", "Do", "Tu scendi"},
     {"{title: Tu scendi dalle stelle}", "", "[Do]Tu scendi"}},
    {"bracketed_title_stays_the_title",
     {"", "A[*|]ng Grace", "", "", "G", "Amazing"},
     {"{title: A[*|]ng Grace}", "", "[G]Amazing"}},
    {"first_lyric_under_a_chord_is_no_title",
     {"", "Andate", "Re", "per le strade"},
     {"Andate", "[Re]per le strade"}},
    {"key_line_becomes_the_key",
     {"Tonalità: Sol", "", "Sol", "Gloria"},
     {"{key: Sol}", "[Sol]Gloria"}},
    {"capo_mark_becomes_the_capo",
     {"", "Tu scendi", "", "Capotasto al 3\xC2\xB0 tasto", "Do", "Tu scendi"},
     {"{title: Tu scendi}", "{capo: 3}", "[Do]Tu scendi"}},
    {"bars_and_labels_as_annotations",
     {"Intro: Re | La |", ""},
     {"[*Intro:]       [Re]   [*|]  [La]   [*|]"}},
    // Merged, a chord would land inside the label: the chord line stays over it as written.
    {"chords_over_a_bracketed_label", {"E D#m E", "[Verse 5]"}, {"E D#m E", "[Verse 5]"}},
    {"a_directive_alone_at_the_top_is_no_title",
     {"", "{artist: Trad.}", "", "", "D", "Swing low"},
     {"{artist: Trad.}", "", "[D]Swing low"}},
    {"empty_pair_is_a_blank_line",
     {"Re", "Gloria", "", "", "", "Amen"},
     {"[Re]Gloria", "", "Amen"}},
};

class ChordProExport : public testing::TestWithParam<ExportCase> {};

TEST_P(ChordProExport, WritesChordsIntoTheLyric)
{
    EXPECT_EQ(sheetToChordPro(GetParam().sheet), GetParam().chordPro);
}

INSTANTIATE_TEST_SUITE_P(Files, ChordProExport, testing::ValuesIn(exportCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The title and the key become the sheet's; every other directive and remark stays as written, so
// an export gives it back the same.
TEST(ChordPro, DirectivesStayAsWritten)
{
    const Lines song{
        "{t:Santa Lucia}",
        "{ key : Do }",
        "{new_page}",
        "# a remark for the editor",
        "{start_of_chorus}",
        "{c: Rit. finale}",
        "{artist: Teodoro Cottrau}",
        "{start_of_tab}",
        "# tab lines stay",
        "{end_of_tab}",
    };
    const Lines sheet = chordProToSheet(song);
    EXPECT_EQ(sheet, (Lines{"",
                            "Santa Lucia",
                            "Tonalità: Do",
                            "",
                            "",
                            "{new_page}",
                            "",
                            "# a remark for the editor",
                            "",
                            "{start_of_chorus}",
                            "",
                            "{c: Rit. finale}",
                            "",
                            "{artist: Teodoro Cottrau}",
                            "",
                            "{start_of_tab}",
                            "",
                            "# tab lines stay",
                            "",
                            "{end_of_tab}"}));
    const Lines back = sheetToChordPro(sheet);
    // A title with a line right under it is written as a line.
    EXPECT_EQ(back, (Lines{"Santa Lucia", "{key: Do}", "{new_page}", "# a remark for the editor",
                           "{start_of_chorus}", "{c: Rit. finale}", "{artist: Teodoro Cottrau}",
                           "{start_of_tab}", "# tab lines stay", "{end_of_tab}"}));
}

TEST(ChordPro, CapoComesBackAsTheMarkInTheSongsEncoding)
{
    EXPECT_EQ(chordProToSheet({"{capo: 3}", "[Do]Tu scendi"}),
              (Lines{"", "Capotasto al 3\xC2\xB0 tasto", "Do", "Tu scendi"}));
    EXPECT_EQ(chordProToSheet({"{capo: 2}", "[Do]perch\xE9"}),
              (Lines{"", "Capotasto al 2\xB0 tasto", "Do", "perch\xE9"}));
    // Not a fret: kept as the directive it is.
    EXPECT_EQ(chordProToSheet({"{capo: x}"}), (Lines{"", "{capo: x}"}));
}

// A chord over the middle of a tab has no character to stand before: the tab becomes blanks.
TEST(ChordPro, ChordOverATabInTheLyricStaysOnItsColumn)
{
    const Lines song{"Tono:  G", "\t  Gloria in excelsis"};
    const Lines sheet = chordProToSheet(song);
    EXPECT_EQ(sheet, (Lines{"Tono:  G", "          Gloria in excelsis"}));
    EXPECT_EQ(chordProToSheet(sheetToChordPro(sheet)), sheet);
}

// The key's line stands alone: the lyric after it is no lyric of its.
TEST(ChordPro, KeyLineTakesNoLyric)
{
    const Lines song{"{key: Do}", "[Bambino mio [Do]divino,"};
    const Lines sheet = chordProToSheet(song);
    EXPECT_EQ(sheet[0], "Tonalità: Do");
    EXPECT_EQ(sheet[1], "");
    EXPECT_EQ(chordProToSheet(sheetToChordPro(sheet)), sheet);
}

TEST(ChordPro, FileNames)
{
    for (const char *name : {"canto.cho", "CANTO.CRD", "a.b/canto.chopro", "canto.ChordPro"})
        EXPECT_TRUE(isChordProName(name)) << name;
    for (const char *name : {"canto.txt", "cho", "canto.cho.txt", "dir.cho/canto", "canto.pro"})
        EXPECT_FALSE(isChordProName(name)) << name;
}

} // namespace
