// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/align.h"

#include "text/utf8.h"
#include "transpose/chord.h"
#include "transpose/chordline.h"

#include <algorithm>

namespace melvora {

namespace {

bool isBlankKind(LineKind kind)
{
    return kind == LineKind::Empty || kind == LineKind::Blank;
}

// ChordPro's "[*Rit.]": text that stands on the chord line without being a chord.
bool isAnnotation(std::string_view inside)
{
    return inside.size() > 1 && inside.front() == '*';
}

// A web page copied with an empty line after every line: lines almost never touch.
bool isDoubleSpaced(const std::vector<LineKind> &kinds)
{
    std::size_t touching = 0;
    std::size_t oneApart = 0;
    std::size_t run = 0;
    bool seen = false;
    for (LineKind kind : kinds) {
        if (isBlankKind(kind)) {
            ++run;
            continue;
        }
        if (seen) {
            if (run == 0)
                ++touching;
            else if (run == 1)
                ++oneApart;
        }
        seen = true;
        run = 0;
    }
    return oneApart >= 2 && touching * 5 <= oneApart;
}

// How many blank lines a gap gets: the parity puts the next line on its position, at least
// `least`, as close as can be to `wanted`, fewer rather than more.
std::size_t gapSize(std::size_t wanted, std::size_t least, std::size_t parity)
{
    std::size_t best = 0;
    bool found = false;
    const std::size_t candidates[] = {wanted > 0 ? wanted - 1 : 0, wanted, wanted + 1, least,
                                      least + 1};
    for (std::size_t h : candidates) {
        if (h < least || h % 2 != parity)
            continue;
        const auto distance = [wanted](std::size_t x) {
            return x > wanted ? x - wanted : wanted - x;
        };
        if (!found || distance(h) < distance(best) || (distance(h) == distance(best) && h < best)) {
            best = h;
            found = true;
        }
    }
    return best;
}

struct Entry {
    std::string text;
    LineKind kind;
};

} // namespace

InlineSplit splitInlineChords(const std::string &line)
{
    // Chords at the end of the lyrics go onto the chord line where they stood.
    if (const TrailingChords trailing = trailingChords(line); trailing.size > 0) {
        std::string before = line.substr(0, trailing.at);
        while (!before.empty() && (before.back() == ' ' || before.back() == '\t'))
            before.pop_back();
        InlineSplit split = splitInlineChords(before);
        const bool utf8 = isValidUtf8(line);
        ColumnCounter at(utf8);
        at.add(std::string_view(line).substr(0, trailing.at));
        ColumnCounter chords(utf8);
        chords.add(split.chords);
        std::size_t column = at.column();
        if (!split.chords.empty())
            column = std::max(column, chords.column() + 1);
        split.chords.append(column - chords.column(), ' ');
        split.chords += trailing.chords;
        return split;
    }
    InlineSplit split;
    const bool utf8 = isValidUtf8(line);
    ColumnCounter lyricColumns(utf8);
    ColumnCounter chordColumns(utf8);
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t open = line.find('[', pos);
        const std::size_t close = open == std::string::npos ? open : line.find(']', open + 1);
        if (close == std::string::npos) {
            const std::string_view rest = std::string_view(line).substr(pos);
            split.lyrics += rest;
            lyricColumns.add(rest);
            break;
        }
        const std::string_view before = std::string_view(line).substr(pos, open - pos);
        split.lyrics += before;
        lyricColumns.add(before);
        const std::string_view inside = std::string_view(line).substr(open + 1, close - open - 1);
        if (!isChordInBrackets(inside)) {
            const std::string_view kept = std::string_view(line).substr(open, close + 1 - open);
            split.lyrics += kept;
            lyricColumns.add(kept);
            pos = close + 1;
            continue;
        }
        // One blank at least between two chords, so each stays a name of its own.
        std::size_t column = lyricColumns.column();
        if (!split.chords.empty())
            column = std::max(column, chordColumns.column() + 1);
        const std::size_t pad = column - chordColumns.column();
        split.chords.append(pad, ' ');
        chordColumns.add(std::string(pad, ' '));
        std::string_view name = trimmed(inside);
        if (isAnnotation(name))
            name.remove_prefix(1);
        split.chords += name;
        chordColumns.add(name);
        pos = close + 1;
    }
    return split;
}

namespace {

// One layout of the sheet by the kinds its lines have where they stand; false when it fits.
bool layOut(Lines &sheet)
{
    const std::vector<LineKind> kinds = classifyLines(sheet);
    bool fits = true;
    for (std::size_t i = 0; i < kinds.size() && fits; ++i)
        fits = fitsPosition(kinds[i], i);
    if (fits)
        return false;

    const bool doubleSpaced = isDoubleSpaced(kinds);
    std::vector<Entry> entries;
    entries.reserve(sheet.size() + sheet.size() / 8 + 1);
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        if (kinds[i] != LineKind::Inline) {
            entries.push_back({std::move(sheet[i]), kinds[i]});
            continue;
        }
        InlineSplit split = splitInlineChords(sheet[i]);
        // Chords the lyrics end with join the chord line right above, where they fit after it.
        if (i > 0 && kinds[i - 1] == LineKind::Chord && !entries.empty() &&
            entries.back().kind == LineKind::Chord) {
            std::string &above = entries.back().text;
            ColumnCounter aboveColumns(isValidUtf8(above));
            aboveColumns.add(above);
            const std::size_t lead = split.chords.find_first_not_of(' ');
            // Only while the line above still reads as chords: "Rit." far after them would not.
            if (lead != std::string::npos && lead > aboveColumns.column() &&
                lineShape(above + split.chords.substr(aboveColumns.column())) == LineShape::Chord) {
                above.append(lead - aboveColumns.column(), ' ');
                above.append(split.chords, lead);
                if (!trimmed(split.lyrics).empty())
                    entries.push_back({std::move(split.lyrics), LineKind::Text});
                continue;
            }
        }
        entries.push_back({std::move(split.chords), LineKind::Chord});
        if (!trimmed(split.lyrics).empty())
            entries.push_back({std::move(split.lyrics), LineKind::Text});
    }

    Lines out;
    out.reserve(entries.size() + entries.size() / 2 + 2);
    bool first = true;
    std::size_t k = 0;
    while (k < entries.size()) {
        const std::size_t gapStart = k;
        std::size_t keep = 0; // blank lines that are not empty cannot be removed
        while (k < entries.size() && isBlankKind(entries[k].kind)) {
            keep += entries[k].kind == LineKind::Blank;
            ++k;
        }
        const std::size_t gap = k - gapStart;
        if (k == entries.size()) {
            for (std::size_t j = gapStart; j < k; ++j)
                out.push_back(std::move(entries[j].text));
            break;
        }
        Entry &next = entries[k];
        const std::size_t wanted = doubleSpaced ? gap / 2 : gap;
        const std::size_t target = next.kind == LineKind::Chord ? 0 : 1;
        const std::size_t parity = (target + 2 - out.size() % 2) % 2;
        const std::size_t least = std::max(keep, std::size_t(!first && wanted >= 1));
        const std::size_t size = gapSize(wanted, least, parity);
        std::size_t drop = gap > size ? gap - size : 0;
        for (std::size_t j = gapStart; j < k; ++j) {
            if (drop > 0 && entries[j].kind == LineKind::Empty) {
                --drop;
                continue;
            }
            out.push_back(std::move(entries[j].text));
        }
        for (std::size_t j = gap; j < size; ++j)
            out.emplace_back();
        out.push_back(std::move(next.text));
        first = false;
        ++k;
    }
    sheet = std::move(out);
    return true;
}

} // namespace

Lines alignSheet(Lines sheet)
{
    // A line's kind depends on its neighbours and its text, which the layout changes: "Rit."
    // lifted out of "[*Rit.]Alleluia" is a label, not a chord line. Until the judge agrees.
    for (int pass = 0; pass < 8; ++pass) {
        if (!layOut(sheet))
            break;
    }
    return sheet;
}

} // namespace melvora
