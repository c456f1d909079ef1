// SPDX-License-Identifier: GPL-3.0-or-later
// Sheets as they were found on public pages, with the chord lines a musician reads in them
// (realsheets/chordlines.list): aligned, every chord command moves every chord of those lines by
// the pitch arithmetic and leaves every other line as it was. Also prints the README's figures.
#include "transpose/align.h"
#include "transpose/chordline.h"
#include "transpose/chord.h"
#include "transpose/sheetcommands.h"
#include "transpose/tabs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace melvora;

namespace fs = std::filesystem;

namespace {

using Kind = SheetCommand::Kind;

Lines readSheet(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return splitLines(text.str());
}

std::vector<fs::path> sheetFiles()
{
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(MELVORA_REALSHEETS_DIR)) {
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct Chord {
    int root;
    int bass; // -1: none
    NoteNaming naming;
};

std::optional<Chord> chordOf(std::string_view text)
{
    // A raised chord takes the blank before a dash ("C –" becomes "D–"): the name still counts.
    for (std::string_view dash : {"\xE2\x80\x93", "\xE2\x80\x94"}) {
        if (text.size() > dash.size() && text.ends_with(dash))
            text.remove_suffix(dash.size());
    }
    while (!text.empty() && (text.front() == '|' || text.front() == ':' || text.front() == '('))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == '|' || text.back() == ':' || text.back() == ')' || text.back() == '*')) {
        if (text.back() == ')' && text.find('(') != std::string_view::npos)
            break;
        text.remove_suffix(1);
    }
    // "a", "d", "f#": minor chords among English capitals.
    if (!text.empty() && text.size() <= 2 && text[0] >= 'a' && text[0] <= 'g' &&
        (text.size() == 1 || text[1] == '#' || text[1] == 'b')) {
        // The token keeps views into the name it was parsed from: the name must outlive it.
        const std::string capital =
            static_cast<char>(text[0] - 'a' + 'A') + std::string(text.substr(1));
        const std::optional<ChordToken> minor = parseChordToken(capital);
        if (minor)
            return Chord{minor->root.pitch(), -1, NoteNaming::English};
    }
    const std::optional<ChordToken> token = parseChordToken(text);
    if (!token)
        return std::nullopt;
    return Chord{token->root.pitch(), token->bass ? token->bass->pitch() : -1, token->root.naming};
}

// The chord names of a chord line in order, or those in brackets of a line with inline chords.
std::vector<Chord> chordsOf(const std::string &line, LineKind kind)
{
    std::vector<Chord> chords;
    if (kind == LineKind::Inline) {
        std::size_t open = line.find('[');
        while (open != std::string::npos) {
            const std::size_t close = line.find(']', open);
            if (close == std::string::npos)
                break;
            if (auto chord = chordOf(line.substr(open + 1, close - open - 1)))
                chords.push_back(*chord);
            open = line.find('[', close);
        }
        return chords;
    }
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        if (auto chord = chordOf(word))
            chords.push_back(*chord);
    }
    return chords;
}

// What a pasted line holds, as chordlines.list answers.
enum class Held : unsigned char { Lyrics, Chords, Lifted };

std::map<std::string, std::vector<Held>, std::less<>> readAnswers()
{
    std::map<std::string, std::vector<Held>, std::less<>> answers;
    std::ifstream in(fs::path(MELVORA_REALSHEETS_DIR) / "chordlines.list");
    std::string row;
    while (std::getline(in, row)) {
        std::istringstream words(row);
        std::string sheet;
        if (!(words >> sheet) || sheet.starts_with('#'))
            continue;
        std::vector<Held> &held = answers[sheet];
        held.assign(readSheet(fs::path(MELVORA_REALSHEETS_DIR) / sheet).size(), Held::Lyrics);
        Held kind = Held::Chords;
        std::string word;
        while (words >> word) {
            if (word == "lifted") {
                kind = Held::Lifted;
                continue;
            }
            std::size_t first = 0, last = 0;
            const char *end = word.data() + word.size();
            std::from_chars_result read = std::from_chars(word.data(), end, first);
            last = first;
            if (read.ec == std::errc() && read.ptr != end && *read.ptr == '-')
                read = std::from_chars(read.ptr + 1, end, last);
            EXPECT_TRUE(read.ec == std::errc() && read.ptr == end && first >= 1 && first <= last &&
                        last <= held.size())
                << sheet << ": '" << word << "'";
            for (std::size_t line = first; line <= last && line <= held.size(); ++line)
                held[line - 1] = kind;
        }
    }
    return answers;
}

// Lines the production judge reads otherwise than a musician does, each with the reason; the
// tests leave them out and fail once the judge reads one right, so the list only shrinks.
struct KnownMiss {
    std::string_view sheet;
    std::size_t line; // 1-based, in the pasted sheet
    std::string_view why;
};

constexpr KnownMiss knownMisses[] = {
    {"it-voici-le-mois-de-mai-doczz.txt", 4, "French \"Ré\" with its accent reads as a word"},
    {"it-voici-le-mois-de-mai-doczz.txt", 9, "French \"Ré\" with its accent reads as a word"},
    {"it-voici-le-mois-de-mai-doczz.txt", 12, "French \"Ré\" with its accent reads as a word"},
    {"en-dzisiaj-w-betlejem-sylwekszweda.txt", 20, "German H and \"AE\" typed together"},
    {"en-dzisiaj-w-betlejem-sylwekszweda.txt", 24, "German \"Cis*\", \"fis\", \"H7E\""},
};

bool isKnownMiss(std::string_view sheet, std::size_t line)
{
    return std::ranges::any_of(knownMisses, [&](const KnownMiss &miss) {
        return miss.sheet == sheet && miss.line == line;
    });
}

// A line of the aligned sheet: what a chord command must do with it, and the pasted line it came
// from (1-based; 0 for an empty line the align pass put in).
struct Followed {
    enum class Role : unsigned char { Keep, Chords, Unlifted } role = Role::Keep;
    std::size_t source = 0;
};

bool isBlank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Follows each pasted line into the aligned sheet. The align pass only inserts and removes blank
// lines, except where it lifts chords out of lyrics: there the pasted lines change, and what
// stands in their place on chord positions holds chords, on lyric positions lyrics.
std::vector<Followed> followLines(const Lines &pasted, const std::vector<Held> &held,
                                  const Lines &aligned, std::vector<std::size_t> &rewrittenLyrics)
{
    // Blank lines come and go; the others are matched as the longest common run in order.
    std::vector<std::size_t> from, to;
    for (std::size_t i = 0; i < pasted.size(); ++i) {
        if (!isBlank(pasted[i]))
            from.push_back(i);
    }
    for (std::size_t j = 0; j < aligned.size(); ++j) {
        if (!isBlank(aligned[j]))
            to.push_back(j);
    }
    const std::size_t n = from.size(), m = to.size();
    std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            common[i][j] = pasted[from[i]] == aligned[to[j]]
                               ? common[i + 1][j + 1] + 1
                               : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    using Role = Followed::Role;
    std::vector<Followed> followed(aligned.size());
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && pasted[from[i]] == aligned[to[j]] &&
            common[i][j] == common[i + 1][j + 1] + 1) {
            const Held kind = held[from[i]];
            const Role role = kind == Held::Chords   ? Role::Chords
                              : kind == Held::Lifted ? Role::Unlifted
                                                     : Role::Keep;
            followed[to[j]] = {role, from[i] + 1};
            ++i;
            ++j;
            continue;
        }
        // A gap: the pasted lines [i, gapI) became the aligned lines [j, gapJ).
        std::size_t gapI = i, gapJ = j;
        while (gapI < n || gapJ < m) {
            if (gapI < n && gapJ < m && pasted[from[gapI]] == aligned[to[gapJ]] &&
                common[gapI][gapJ] == common[gapI + 1][gapJ + 1] + 1)
                break;
            if (gapJ < m && (gapI == n || common[gapI][gapJ + 1] >= common[gapI + 1][gapJ]))
                ++gapJ;
            else
                ++gapI;
        }
        std::size_t source = 0;
        for (std::size_t k = i; k < gapI; ++k) {
            if (held[from[k]] == Held::Lyrics)
                rewrittenLyrics.push_back(from[k] + 1);
            else if (source == 0)
                source = from[k] + 1;
        }
        for (std::size_t k = j; k < gapJ; ++k)
            followed[to[k]] = {to[k] % 2 == 0 ? Role::Chords : Role::Keep, source};
        i = gapI;
        j = gapJ;
    }
    return followed;
}

// A sheet as the tests use it: pasted, aligned, and what its lines are.
struct Sheet {
    std::string name;
    Lines pasted;
    std::vector<Held> held;
    Lines aligned;
    std::vector<Followed> followed;
    bool english = false;

    bool checked(const Followed &line) const { return !isKnownMiss(name, line.source); }
};

std::vector<Sheet> readSheets()
{
    const auto answers = readAnswers();
    std::vector<Sheet> sheets;
    for (const fs::path &file : sheetFiles()) {
        Sheet sheet;
        sheet.name = file.filename().string();
        SCOPED_TRACE(sheet.name);
        sheet.pasted = readSheet(file);
        const auto answer = answers.find(sheet.name);
        EXPECT_NE(answer, answers.end()) << "no line of chordlines.list for this sheet";
        sheet.held = answer != answers.end() ? answer->second
                                             : std::vector<Held>(sheet.pasted.size(), Held::Lyrics);
        sheet.aligned = alignSheet(sheet.pasted);
        std::vector<std::size_t> rewritten;
        sheet.followed = followLines(sheet.pasted, sheet.held, sheet.aligned, rewritten);
        for (const std::size_t line : rewritten) {
            if (!isKnownMiss(sheet.name, line))
                ADD_FAILURE() << "line " << line << " holds no chords, but aligning rewrote it";
        }
        int english = 0;
        int italian = 0;
        for (std::size_t i = 0; i < sheet.aligned.size(); ++i) {
            if (sheet.followed[i].role != Followed::Role::Chords)
                continue;
            for (const Chord &c : chordsOf(sheet.aligned[i], LineKind::Chord))
                (c.naming == NoteNaming::English ? english : italian) += 1;
        }
        sheet.english = english > italian;
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

struct Command {
    const char *name;
    SheetCommand command;
    int semitones;
};

const Command italianCommands[] = {
    {"up", {Kind::Pass, ChordOperation::SemitoneUp}, 1},
    {"down", {Kind::Pass, ChordOperation::SemitoneDown}, -1},
    {"tone-up", {Kind::Semitones, {}, Direction::Up, 2}, 2},
    {"tone-down", {Kind::Semitones, {}, Direction::Down, 2}, -2},
    {"up:7", {Kind::Semitones, {}, Direction::Up, 7}, 7},
    {"down:5", {Kind::Semitones, {}, Direction::Down, 5}, -5},
    {"ita-eng", {Kind::Pass, ChordOperation::ItalianToEnglish}, 0},
    {"flat-sharp", {Kind::Pass, ChordOperation::FlatToSharp}, 0},
    {"sharp-flat", {Kind::Pass, ChordOperation::SharpToFlat}, 0},
};

const Command englishCommands[] = {
    {"tone-up-eng", {Kind::EnglishRoute, {}, Direction::Up, 2}, 2},
    {"tone-down-eng", {Kind::EnglishRoute, {}, Direction::Down, 2}, -2},
    {"up:1:eng", {Kind::EnglishRoute, {}, Direction::Up, 1}, 1},
    {"down:3:eng", {Kind::EnglishRoute, {}, Direction::Down, 3}, -3},
    {"eng-ita", {Kind::Pass, ChordOperation::EnglishToItalian}, 0},
    {"flat-sharp", {Kind::Pass, ChordOperation::FlatToSharp}, 0},
    {"sharp-flat", {Kind::Pass, ChordOperation::SharpToFlat}, 0},
};

int shifted(int pitch, int semitones)
{
    return ((pitch + semitones) % 12 + 12) % 12;
}

struct Tally {
    int chords = 0;
    int chordsMoved = 0;
    int lyrics = 0;
    int lyricsChanged = 0;
    // Of them, on the known misses: chords left as they were, lyric lines rewritten.
    int chordsMissed = 0;
    int lyricsMissed = 0;
};

// How the figures read a line: chords alone, lyrics with chords in brackets, lyrics, or blank.
struct Counted {
    LineKind kind = LineKind::Blank;
    bool miss = false;
};

std::vector<Counted> countedAsPasted(const Sheet &sheet)
{
    std::vector<Counted> counted(sheet.pasted.size());
    for (std::size_t i = 0; i < counted.size(); ++i) {
        counted[i].miss = isKnownMiss(sheet.name, i + 1);
        if (sheet.held[i] == Held::Chords)
            counted[i].kind = LineKind::Chord;
        else if (sheet.held[i] == Held::Lifted)
            counted[i].kind = LineKind::Inline;
        else if (!isBlank(sheet.pasted[i]))
            counted[i].kind = LineKind::Text;
    }
    return counted;
}

std::vector<Counted> countedAligned(const Sheet &sheet)
{
    using Role = Followed::Role;
    std::vector<Counted> counted(sheet.aligned.size());
    for (std::size_t i = 0; i < counted.size(); ++i) {
        const Followed &line = sheet.followed[i];
        counted[i].miss = !sheet.checked(line);
        if (line.role == Role::Chords)
            counted[i].kind = LineKind::Chord;
        else if (line.role == Role::Unlifted)
            counted[i].kind = LineKind::Inline;
        else if (!isBlank(sheet.aligned[i]))
            counted[i].kind = LineKind::Text;
    }
    return counted;
}

// What "+ 1 SEMITONO" (or its English-letter step) does to a sheet as it stands.
void countOneStep(const Lines &sheet, const std::vector<Counted> &counted, bool english,
                  Tally &tally)
{
    Lines after = sheet;
    runSheetCommand(after, english ? SheetCommand{Kind::EnglishRoute, {}, Direction::Up, 1}
                                   : SheetCommand{Kind::Pass, ChordOperation::SemitoneUp});
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        const std::string result = i < after.size() ? after[i] : std::string();
        const LineKind kind = counted[i].kind;
        if (kind == LineKind::Chord || kind == LineKind::Inline) {
            const std::vector<Chord> before = chordsOf(sheet[i], kind);
            const std::vector<Chord> now = chordsOf(result, kind);
            int moved = 0;
            if (now.size() == before.size()) {
                for (std::size_t k = 0; k < now.size(); ++k)
                    moved += now[k].root == shifted(before[k].root, 1);
            }
            tally.chords += static_cast<int>(before.size());
            tally.chordsMoved += moved;
            if (counted[i].miss)
                tally.chordsMissed += static_cast<int>(before.size()) - moved;
        }
        if (kind == LineKind::Text || kind == LineKind::Inline) {
            ++tally.lyrics;
            tally.lyricsChanged += result != sheet[i];
            tally.lyricsMissed += counted[i].miss && result != sheet[i];
        }
    }
}

TEST(RealSheets, KnownMissesAreStillMissed)
{
    const auto answers = readAnswers();
    for (const KnownMiss &miss : knownMisses) {
        SCOPED_TRACE(std::string(miss.sheet) + ", line " + std::to_string(miss.line));
        const Lines pasted = readSheet(fs::path(MELVORA_REALSHEETS_DIR) / miss.sheet);
        const auto answer = answers.find(miss.sheet);
        ASSERT_NE(answer, answers.end());
        ASSERT_LE(miss.line, pasted.size());
        const LineKind judged = lineKindAt(pasted, miss.line - 1);
        const Held held = answer->second[miss.line - 1];
        const bool agrees = held == Held::Chords ? judged == LineKind::Chord
                            : held == Held::Lifted
                                ? judged == LineKind::Inline
                                : judged != LineKind::Chord && judged != LineKind::Inline;
        EXPECT_FALSE(agrees) << "the judge reads it right now: drop it from knownMisses ("
                             << miss.why << ")";
    }
}

TEST(RealSheets, AlignedOnceForAllAndTransposedExactly)
{
    const std::vector<Sheet> sheets = readSheets();
    ASSERT_GE(sheets.size(), 30U);
    int italianSheets = 0;
    int englishSheets = 0;
    using Role = Followed::Role;
    for (const Sheet &sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        const Lines &aligned = sheet.aligned;
        ASSERT_EQ(firstMisplacedLine(aligned), NoMisplacedLine);
        ASSERT_EQ(alignSheet(aligned), aligned);
        for (std::size_t i = 0; i < aligned.size(); ++i) {
            const Followed &line = sheet.followed[i];
            if (!sheet.checked(line))
                continue;
            EXPECT_NE(line.role, Role::Unlifted)
                << "line " << line.source << ": its chords stayed in the lyrics";
            if (line.role == Role::Chords) {
                EXPECT_EQ(i % 2, 0U) << "chord line " << line.source << " on a lyric position";
            }
        }

        (sheet.english ? englishSheets : italianSheets) += 1;
        const auto commands = sheet.english ? std::span<const Command>(englishCommands)
                                            : std::span<const Command>(italianCommands);
        for (const Command &command : commands) {
            SCOPED_TRACE(command.name);
            Lines result = aligned;
            runSheetCommand(result, command.command);
            for (std::size_t i = 0; i < aligned.size(); ++i) {
                // The pass drops a last empty line and a last line of one blank.
                if (i >= result.size()) {
                    EXPECT_TRUE(aligned[i].empty() || aligned[i] == " ") << "line " << i + 1;
                    continue;
                }
                const Followed &line = sheet.followed[i];
                if (!sheet.checked(line))
                    continue;
                const std::string &now = result[i];
                if (line.role != Role::Chords) {
                    if (isBlank(aligned[i])) {
                        EXPECT_TRUE(isBlank(now)) << "line " << i + 1 << " became '" << now << "'";
                    } else {
                        EXPECT_EQ(now, aligned[i])
                            << "line " << i + 1 << ", pasted as " << line.source;
                    }
                    continue;
                }
                const std::vector<Chord> before = chordsOf(aligned[i], LineKind::Chord);
                const std::vector<Chord> after = chordsOf(now, LineKind::Chord);
                EXPECT_EQ(after.size(), before.size())
                    << "line " << i + 1 << ": '" << aligned[i] << "' became '" << now << "'";
                if (after.size() != before.size())
                    continue;
                for (std::size_t k = 0; k < before.size(); ++k) {
                    EXPECT_EQ(after[k].root, shifted(before[k].root, command.semitones))
                        << "line " << i + 1 << ": '" << aligned[i] << "' became '" << now << "'";
                    if (before[k].bass >= 0) {
                        EXPECT_EQ(after[k].bass, shifted(before[k].bass, command.semitones))
                            << "line " << i + 1 << ": '" << aligned[i] << "' became '" << now
                            << "'";
                    }
                }
            }
        }
    }
    EXPECT_GT(italianSheets, 0);
    EXPECT_GT(englishSheets, 0);
}

TEST(RealSheets, OneStepAsPastedAndAfterAligning)
{
    Tally pasted[2];
    Tally aligned[2]; // Italian names, English letters
    for (const Sheet &sheet : readSheets()) {
        countOneStep(sheet.pasted, countedAsPasted(sheet), sheet.english, pasted[sheet.english]);
        countOneStep(sheet.aligned, countedAligned(sheet), sheet.english, aligned[sheet.english]);
    }
    auto percent = [](int part, int whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; };
    for (const bool english : {false, true}) {
        for (const auto &[what, t] : {std::pair{"as pasted:    ", pasted[english]},
                                      std::pair{"after Allinea:", aligned[english]}}) {
            std::cout << (english ? "English " : "Italian ") << what << ' ' << t.chordsMoved
                      << " of " << t.chords << " chords moved right ("
                      << percent(t.chordsMoved, t.chords) << "%), " << t.lyricsChanged << " of "
                      << t.lyrics << " lyric lines changed (" << percent(t.lyricsChanged, t.lyrics)
                      << "%); on the known misses " << t.chordsMissed << " chords left, "
                      << t.lyricsMissed << " lyric lines changed\n";
        }
        EXPECT_EQ(aligned[english].lyricsChanged, aligned[english].lyricsMissed);
        EXPECT_EQ(aligned[english].chordsMoved + aligned[english].chordsMissed,
                  aligned[english].chords);
    }
}

// Where each chord of a chord line starts, in columns (tabs at every eighth), with its root, and
// whether it has room: every gap between the pieces before it on its line, and its own, wider
// than the piece before it can grow, so nothing before it can push it.
struct Placed {
    std::size_t column;
    int root;
    bool roomy;
};

// The most a chord name grows under one command: "Do" to "Sol#", "C" to "C#" out of the
// English route, twice that with a bass.
std::size_t growth(const std::optional<Chord> &chord, bool english)
{
    if (!chord)
        return 0;
    const std::size_t one = english ? 1 : 2;
    return chord->bass >= 0 ? 2 * one : one;
}

std::vector<Placed> placedChords(std::string line, bool english)
{
    expandTabs(line);
    std::vector<Placed> placed;
    std::vector<LineToken> tokens;
    scanLine(line, tokens);
    std::size_t column = 0, at = 0, pieceEnd = 0, grows = 0;
    bool roomy = true;
    for (const LineToken &token : tokens) {
        const auto columnAt = [&](std::size_t to) {
            for (; at < to; ++at)
                column += (static_cast<unsigned char>(line[at]) & 0xC0) != 0x80;
            return column;
        };
        const std::size_t begin = columnAt(token.begin);
        if (pieceEnd > 0 && begin - pieceEnd <= grows)
            roomy = false;
        const std::size_t chordColumn = columnAt(token.chordBegin);
        pieceEnd = columnAt(token.end);
        grows = 0;
        if (token.role != LineToken::Role::Chord)
            continue;
        const std::optional<Chord> c = chordOf(
            std::string_view(line).substr(token.chordBegin, token.chordEnd - token.chordBegin));
        grows = growth(c, english);
        placed.push_back({chordColumn, c ? c->root : -1, roomy});
    }
    return placed;
}

struct ColumnTally {
    int chords = 0;
    int moved = 0;
    int movedWithRoom = 0;
    std::vector<std::string> examples;
};

// Runs the command `times` times and checks what an octave must give back: every line but the
// chord lines byte for byte, every chord at its pitch, every chord with room on its column.
Lines runAndCount(const Sheet &aligned, const SheetCommand &command, int times, ColumnTally &tally,
                  bool octave)
{
    const Lines &sheet = aligned.aligned;
    const bool english = aligned.english;
    Lines after = sheet;
    for (int i = 0; i < times; ++i)
        runSheetCommand(after, command);
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        if (i >= after.size()) {
            // The pass's trim: a last empty line, a last line of one blank.
            EXPECT_TRUE(sheet[i].empty() || sheet[i] == " ") << "line " << i + 1;
            continue;
        }
        const Followed &line = aligned.followed[i];
        if (!aligned.checked(line))
            continue;
        const std::string &now = after[i];
        if (line.role != Followed::Role::Chords) {
            // A chord line on a chord position has its tabs expanded; any other line stays.
            std::string expected = sheet[i];
            const LineShape shape = lineShape(sheet[i]);
            if (i % 2 == 0 && (shape == LineShape::Chord || shape == LineShape::Ambiguous))
                expandTabs(expected);
            if (octave) {
                EXPECT_EQ(now, expected) << "line " << i + 1;
            }
            continue;
        }
        const std::vector<Placed> before = placedChords(sheet[i], english);
        const std::vector<Placed> moved = placedChords(now, english);
        EXPECT_EQ(moved.size(), before.size()) << "'" << sheet[i] << "' -> '" << now << "'";
        tally.chords += static_cast<int>(before.size());
        for (std::size_t k = 0; k < before.size() && k < moved.size(); ++k) {
            if (octave) {
                EXPECT_EQ(moved[k].root, before[k].root)
                    << "'" << sheet[i] << "' -> '" << now << "'";
            }
            if (moved[k].column == before[k].column)
                continue;
            ++tally.moved;
            tally.movedWithRoom += before[k].roomy;
            EXPECT_FALSE(before[k].roomy) << "'" << sheet[i] << "' -> '" << now << "'";
            if (tally.examples.size() < 2)
                tally.examples.push_back("'" + sheet[i] + "' -> '" + now + "'");
        }
    }
    return after;
}

} // namespace

// Every chord stays on the column it started on wherever the blanks before it leave room: after
// one step, through the English route, and after an octave of single steps or of tones, which
// give back every chord at its pitch and every other line byte for byte.
TEST(RealSheets, ChordsKeepTheirColumns)
{
    ColumnTally semitone, english, octave, tones;
    for (const Sheet &aligned : readSheets()) {
        SCOPED_TRACE(aligned.name);
        const bool isEnglish = aligned.english;
        const SheetCommand step = isEnglish ? SheetCommand{Kind::EnglishRoute, {}, Direction::Up, 1}
                                            : SheetCommand{Kind::Pass, ChordOperation::SemitoneUp};
        const SheetCommand tone = isEnglish ? SheetCommand{Kind::EnglishRoute, {}, Direction::Up, 2}
                                            : SheetCommand{Kind::Semitones, {}, Direction::Up, 2};
        runAndCount(aligned, step, 1, isEnglish ? english : semitone, false);
        runAndCount(aligned, step, 12, octave, true);
        runAndCount(aligned, tone, 6, tones, true);
    }
    auto report = [](const char *what, const ColumnTally &t) {
        std::cout << what << t.moved << " of " << t.chords << " chords on another column ("
                  << (t.chords == 0 ? 0.0 : 100.0 * t.moved / t.chords) << "%), " << t.movedWithRoom
                  << " of them with room\n";
        for (const std::string &example : t.examples)
            std::cout << "    " << example << "\n";
    };
    report("one semitone, Italian sheets:  ", semitone);
    report("English route, one semitone:   ", english);
    report("twelve single semitones:       ", octave);
    report("six tones:                     ", tones);
}
