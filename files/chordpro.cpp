// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/chordpro.h"

#include "text/utf8.h"
#include "transpose/align.h"
#include "transpose/chordline.h"
#include "transpose/chord.h"
#include "transpose/key.h"
#include "transpose/tabs.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace melvora {

namespace {

// A chord line of its own, so the key moves with the chords.
constexpr std::string_view KeyLabel = "Tonalità:";

constexpr int MaxSettlingRounds = 8;

std::string withoutTrailingBlanks(std::string line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string canonicalName(std::string name)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> shortNames{{
        {"t", "title"},
        {"st", "subtitle"},
        {"c", "comment"},
        {"ci", "comment_italic"},
        {"cb", "comment_box"},
        {"soc", "start_of_chorus"},
        {"eoc", "end_of_chorus"},
        {"sov", "start_of_verse"},
        {"eov", "end_of_verse"},
        {"sob", "start_of_bridge"},
        {"eob", "end_of_bridge"},
        {"sot", "start_of_tab"},
        {"eot", "end_of_tab"},
        {"sog", "start_of_grid"},
        {"eog", "end_of_grid"},
        {"highlight", "comment"},
    }};
    for (const auto &[abbreviation, full] : shortNames) {
        if (name == abbreviation)
            return std::string(full);
    }
    return name;
}

struct Directive {
    std::string name;
    std::string value;
};

bool parseDirective(std::string_view line, Directive &directive)
{
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '{' || line.back() != '}')
        return false;
    const std::string_view inside = trimmed(line.substr(1, line.size() - 2));
    const std::size_t end = inside.find_first_of(": \t");
    directive.name = canonicalName(lowered(inside.substr(0, end)));
    directive.value.clear();
    if (end != std::string_view::npos) {
        std::string_view value = trimmed(inside.substr(end));
        if (value.starts_with(':'))
            value.remove_prefix(1);
        directive.value = std::string(trimmed(value));
    }
    return true;
}

// The title and the key become lines of the sheet that the export turns back into them; every
// other directive stays in the sheet as it was written, so it comes back the same.
std::optional<std::string> directiveLine(const Directive &d, bool utf8)
{
    if (d.name == "title")
        return d.value;
    if (d.name == "key")
        return std::string(KeyLabel) + ' ' + d.value;
    if (d.name == "capo") {
        const int fret = capoFretOfLine("capo " + d.value);
        if (fret > 0)
            return capoLineText(fret, utf8);
    }
    return std::nullopt;
}

bool isNoChordToken(std::string_view token)
{
    std::string folded;
    for (const char c : token) {
        if (c != '.')
            folded += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return folded == "NC";
}

struct Column {
    std::size_t column;
    std::string chord;
};

std::vector<Column> chordColumns(const std::string &chordLine, bool utf8)
{
    std::vector<Column> chords;
    ColumnCounter counter(utf8);
    std::size_t pos = 0;
    while (pos < chordLine.size()) {
        const std::size_t start = chordLine.find_first_not_of(" \t", pos);
        if (start == std::string::npos)
            break;
        counter.add(std::string_view(chordLine).substr(pos, start - pos));
        std::size_t end = chordLine.find_first_of(" \t", start);
        if (end == std::string::npos)
            end = chordLine.size();
        std::string token = chordLine.substr(start, end - start);
        // Bars, beats and labels stand on the chord line as annotations.
        if (!parseChordToken(token) && !isNoChordToken(token))
            token.insert(0, 1, '*');
        chords.push_back({counter.column(), std::move(token)});
        counter.add(std::string_view(chordLine).substr(start, end - start));
        pos = end;
    }
    return chords;
}

// Each chord goes before the lyric's character in its column; past the lyric's end, blanks
// keep the columns, so reading it back puts every chord where it stood.
std::string mergeChords(const std::string &chordLine, const std::string &tabbedLyric)
{
    // A chord over the middle of a tab has no character to stand before: the lyric's tabs
    // become the blanks they show.
    std::string expanded;
    if (tabbedLyric.find('\t') != std::string::npos) {
        expanded = tabbedLyric;
        expandTabs(expanded);
    }
    const std::string &lyric = expanded.empty() ? tabbedLyric : expanded;
    // Read back as one line, both count columns alike.
    const bool utf8 = isValidUtf8(lyric) && isValidUtf8(chordLine);
    ColumnCounter counter(utf8);
    std::string out;
    std::size_t pos = 0;
    for (const Column &c : chordColumns(chordLine, utf8)) {
        while (pos < lyric.size() && counter.column() < c.column) {
            std::size_t next = pos + 1;
            while (utf8 && next < lyric.size() &&
                   (static_cast<unsigned char>(lyric[next]) & 0xC0) == 0x80)
                ++next;
            const std::string_view character = std::string_view(lyric).substr(pos, next - pos);
            counter.add(character);
            out += character;
            pos = next;
        }
        if (counter.column() < c.column) {
            const std::string pad(c.column - counter.column(), ' ');
            counter.add(pad);
            out += pad;
        }
        out += '[';
        out += c.chord;
        out += ']';
    }
    out.append(lyric, pos);
    return out;
}

// Whether a chord of the chord line stands over a bracket of the lyric or inside one.
bool chordFallsInBrackets(const std::string &chordLine, const std::string &lyric)
{
    if (lyric.find_first_of("[]") == std::string::npos)
        return false;
    const bool utf8 = isValidUtf8(lyric) && isValidUtf8(chordLine);
    std::vector<std::pair<std::size_t, std::size_t>> spans; // columns, '[' to ']'
    ColumnCounter counter(utf8);
    std::size_t open = std::string::npos;
    for (std::size_t i = 0; i < lyric.size(); ++i) {
        if (lyric[i] == '[')
            open = counter.column();
        else if (lyric[i] == ']' && open != std::string::npos) {
            spans.emplace_back(open, counter.column());
            open = std::string::npos;
        }
        counter.add(std::string_view(lyric).substr(i, 1));
    }
    // A bracket left open would take the first chord written after it as its close.
    if (open != std::string::npos)
        spans.emplace_back(open, std::string::npos);
    for (const Column &c : chordColumns(chordLine, utf8)) {
        for (const auto &[from, to] : spans) {
            if (c.column > from && c.column <= to)
                return true;
        }
    }
    return false;
}

bool isBlank(std::string_view line)
{
    return trimmed(line).empty();
}

} // namespace

bool isChordProName(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos)
        return false;
    const std::string extension = lowered(fileName.substr(dot + 1));
    return extension == "cho" || extension == "crd" || extension == "chopro" ||
           extension == "chordpro";
}

namespace {

Lines readChordPro(const Lines &chordPro)
{
    // Each line of the song is one pair of the sheet, so a blank line between verses is one
    // empty pair and the export gives the same song back.
    Lines plain;
    std::vector<bool> textOnly; // directives and tab lines: never chords
    std::vector<bool> keyLine;  // {key}: a chord line of its own, over no lyric
    plain.reserve(chordPro.size());
    bool verbatim = false;
    // A capo mark's degree sign is written in the song's own encoding.
    const bool utf8 = std::all_of(chordPro.begin(), chordPro.end(),
                                  [](const std::string &line) { return isValidUtf8(line); });
    for (const std::string &line : chordPro) {
        Directive d;
        if (parseDirective(line, d)) {
            if (d.name == "start_of_tab" || d.name == "start_of_grid")
                verbatim = true;
            else if (d.name == "end_of_tab" || d.name == "end_of_grid")
                verbatim = false;
            std::optional<std::string> text = directiveLine(d, utf8);
            plain.push_back(text ? std::move(*text) : line);
            textOnly.push_back(d.name != "key");
            keyLine.push_back(d.name == "key");
            continue;
        }
        plain.push_back(line);
        // A remark is the editor's note: kept as written, never read for chords.
        textOnly.push_back(verbatim || trimmed(line).starts_with('#'));
        keyLine.push_back(false);
    }

    const std::vector<LineKind> kinds = classifyLines(plain);
    Lines sheet;
    sheet.reserve(plain.size() * 2);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const LineKind kind = textOnly[i] ? LineKind::Text : kinds[i];
        switch (kind) {
        case LineKind::Empty:
        case LineKind::Blank:
            sheet.emplace_back();
            sheet.emplace_back();
            break;
        case LineKind::Inline: {
            InlineSplit split = splitInlineChords(plain[i]);
            // An annotation may hold a tab ("[*\tRe]"), which writing back turns into blanks.
            expandTabs(split.chords);
            std::string chords = withoutTrailingBlanks(std::move(split.chords));
            // Blanks that only kept a chord's column past the lyric's end mean nothing.
            std::string lyrics = withoutTrailingBlanks(std::move(split.lyrics));
            // Annotations alone ("[*Rit.]") read as a label and what is left may read as chords
            // ("[NC]C"): each stands where it reads back, as "Allinea" lays them out.
            const LineShape chordShape = lineShape(chords);
            const bool chordsAreText =
                chordShape == LineShape::Text || chordShape == LineShape::Inline;
            const bool lyricsAreChords = lineShape(lyrics) == LineShape::Chord;
            // A chord over a tab has no character to stand before: the lyric's tabs become the
            // blanks they show, as writing back gives them.
            expandTabs(lyrics);
            if (chordsAreText)
                sheet.emplace_back();
            sheet.push_back(std::move(chords));
            if (chordsAreText != lyricsAreChords)
                sheet.emplace_back();
            sheet.push_back(std::move(lyrics));
            if (lyricsAreChords)
                sheet.emplace_back();
            break;
        }
        case LineKind::Chord: {
            // A chord line written over its lyrics, as a .crd file may be. Its tabs and the
            // lyric's trailing blanks would not survive the chords being written into the lyric.
            std::string chords = plain[i];
            expandTabs(chords);
            sheet.push_back(withoutTrailingBlanks(std::move(chords)));
            if (!keyLine[i] && i + 1 < plain.size() && !textOnly[i + 1] &&
                kinds[i + 1] == LineKind::Text) {
                // Nor would a tab under a chord: the chord has no character to stand before.
                std::string lyric = plain[++i];
                expandTabs(lyric);
                sheet.push_back(withoutTrailingBlanks(std::move(lyric)));
            } else
                sheet.emplace_back();
            break;
        }
        case LineKind::Text:
            sheet.emplace_back();
            sheet.push_back(plain[i]);
            break;
        }
    }
    return sheet;
}

} // namespace

Lines chordProToSheet(const Lines &chordPro)
{
    // A song ChordPro cannot say as it reads (a lyric that reads as chords: ChordPro has no
    // escape for it) settles after a writing or two; the sheet shown is then the one an export
    // keeps, so opening, exporting and opening again never changes it.
    Lines sheet = readChordPro(chordPro);
    for (int round = 0; round < MaxSettlingRounds; ++round) {
        Lines again = readChordPro(sheetToChordPro(sheet));
        if (again == sheet)
            break;
        sheet = std::move(again);
    }
    return sheet;
}

Lines sheetToChordPro(const Lines &sheet)
{
    Lines out;
    out.reserve(sheet.size() / 2 + 2);
    std::size_t i = 0;
    // A title stands alone at the top: nothing over it, nothing right under it.
    if (sheet.size() >= 2 && isBlank(sheet[0]) && !isBlank(sheet[1]) &&
        !trimmed(sheet[1]).starts_with('{') && trimmed(sheet[1]) == sheet[1] &&
        // A title holding brackets is still the title: as a line it would read as chords.
        (lineKindAt(sheet, 1) == LineKind::Text || lineKindAt(sheet, 1) == LineKind::Inline) &&
        (sheet.size() == 2 || isBlank(sheet[2]))) {
        out.push_back("{title: " + std::string(trimmed(sheet[1])) + "}");
        i = 2;
    }
    while (i < sheet.size()) {
        const std::string &top = sheet[i];
        const std::string lyric = i + 1 < sheet.size() ? sheet[i + 1] : std::string();
        if (isBlank(top)) {
            const int capo = capoFretOfLine(lyric);
            out.push_back(capo > 0 ? "{capo: " + std::to_string(capo) + "}" : lyric);
            i += 2;
        } else if (lineKindAt(sheet, i) == LineKind::Chord && isBlank(lyric) &&
                   trimmed(top).starts_with(KeyLabel)) {
            out.push_back("{key: " + std::string(trimmed(trimmed(top).substr(KeyLabel.size()))) +
                          "}");
            i += 2;
        } else if (lineKindAt(sheet, i) == LineKind::Chord) {
            if (chordFallsInBrackets(top, lyric) || top.find_first_of("[]") != std::string::npos) {
                // "[Verse 5]" under chords: merged, a chord would split the label, and a bracket
                // of the chord line would end its annotation. The chord line stands over it as
                // written, which reads back as the same pair.
                out.push_back(withoutTrailingBlanks(top));
                if (!lyric.empty())
                    out.push_back(lyric);
            } else {
                out.push_back(mergeChords(top, lyric));
            }
            i += 2;
        } else {
            // Out of its place: written as it is, and the pairs start again under it.
            out.push_back(top);
            i += 1;
        }
    }
    return out;
}

} // namespace melvora
