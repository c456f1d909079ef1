// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/key.h"

#include "text/utf8.h"
#include "transpose/align.h"
#include "transpose/chordline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace melvora {

namespace {

using Kind = SheetCommand::Kind;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string loweredAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

int degree(int root, int tonic)
{
    return (root - tonic + 12) % 12;
}

// How well a chord sits in a key: its own chords count whole, the usual borrowed ones a part.
double fit(int root, ChordQuality quality, MusicalKey key)
{
    const int d = degree(root, key.tonic);
    switch (quality) {
    case ChordQuality::Major:
        if (!key.minor) {
            if (d == 0 || d == 5 || d == 7)
                return 1.0;
            if (d == 2 || d == 4) // the dominants of the fifth and the sixth
                return 0.4;
            if (d == 10)
                return 0.3;
            return 0.0;
        }
        if (d == 3 || d == 8 || d == 10 || d == 7)
            return 1.0;
        return 0.0;
    case ChordQuality::Minor:
        if (!key.minor)
            return d == 2 || d == 4 || d == 9 ? 1.0 : d == 5 ? 0.3 : 0.0;
        return d == 0 || d == 5 || d == 7 ? 1.0 : 0.0;
    case ChordQuality::Diminished:
        if (!key.minor)
            return d == 11 || d == 2 ? 0.8 : 0.2;
        return d == 2 || d == 11 ? 0.8 : 0.2;
    }
    return 0.0;
}

bool isTonicChord(int root, ChordQuality quality, MusicalKey key)
{
    return root == key.tonic && quality == (key.minor ? ChordQuality::Minor : ChordQuality::Major);
}

bool isDominantChord(int root, ChordQuality quality, MusicalKey key)
{
    return degree(root, key.tonic) == 7 && quality == ChordQuality::Major;
}

// One chord as the key judge and the capo table read it.
struct ChordReading {
    int root = 0;
    ChordQuality quality = ChordQuality::Major;
    std::string_view suffix;
    int bass = -1;
    bool english = false;
};

ChordReading readingOf(const ChordToken &token)
{
    ChordReading chord;
    chord.root = token.root.pitch();
    chord.english = token.root.naming == NoteNaming::English;
    chord.suffix = token.suffix;
    chord.quality = token.quality();
    chord.bass = token.bass ? token.bass->pitch() : -1;
    return chord;
}

// A chord the line reader took from a chord line, read as it read it.
std::optional<ChordReading> readLineChord(std::string_view text, const LineToken &token)
{
    const NoteReading reading{.lowerEnglish = token.lowerCase || token.lowerMinor};
    const std::optional<ChordToken> chord = parseChordToken(text, reading);
    if (!chord)
        return std::nullopt;
    ChordReading read = readingOf(*chord);
    // "C a F G": the small letter alone is the minor chord.
    if (token.lowerMinor) {
        read.quality = ChordQuality::Minor;
        read.suffix = "m";
    }
    return read;
}

std::optional<ChordReading> readChord(std::string_view text)
{
    const std::optional<ChordToken> token = parseChordToken(text);
    if (!token)
        return std::nullopt;
    return readingOf(*token);
}

// "(D)Der (A)Mond": chords in round or square brackets inside a line of lyrics.
template <typename Visit> void visitBracketedChords(std::string_view line, Visit &visit)
{
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char open = line[at];
        if (open != '(' && open != '[')
            continue;
        const std::size_t end = line.find(open == '(' ? ')' : ']', at + 1);
        if (end == std::string_view::npos)
            return;
        const std::string_view text = trimmed(line.substr(at + 1, end - at - 1));
        if (const std::optional<ChordReading> chord = readChord(text))
            visit(text, *chord);
    }
}

// A word no lyric has: a sign, a number or a minor mark after the note ("E7", "Do#", "Lam").
bool onlyAChord(const ChordToken &chord)
{
    return chord.root.accidental != 0 || chord.bass || !chord.suffix.empty();
}

template <typename Visit> bool visitChordsAmongWords(std::string_view line, Visit &visit)
{
    std::vector<std::pair<std::string_view, ChordReading>> found;
    bool certain = false;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        const std::string_view word = line.substr(start, end - start);
        pos = end;
        const std::optional<ChordToken> chord = parseChordToken(word);
        if (!chord || chord->root.nameCase == NameCase::Lower)
            continue;
        certain = certain || onlyAChord(*chord);
        if (const std::optional<ChordReading> reading = readChord(word))
            found.emplace_back(word, *reading);
    }
    if (!certain || found.size() < 2)
        return false;
    for (const auto &[word, chord] : found)
        visit(word, chord);
    return true;
}

// Every chord of the sheet in reading order: the chord lines' (a line that could be either
// counts on a chord position), those inside lyrics and in brackets; for a sheet with none of
// those, the chords written among the words.
template <typename Visit> void visitSheetChords(const Lines &sheet, Visit &&visit)
{
    std::vector<LineToken> tokens;
    std::string inlineChords;
    bool any = false;
    auto counted = [&](std::string_view text, const ChordReading &chord) {
        any = true;
        visit(text, chord);
    };
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        const std::string *line = &sheet[i];
        LineShape shape = scanLine(*line, tokens);
        if (shape == LineShape::Text) {
            visitBracketedChords(*line, counted);
            continue;
        }
        // Chords inside the lyrics ("[Re]Andate per le [Sol]strade") count as over them.
        if (shape == LineShape::Inline) {
            inlineChords = splitInlineChords(*line).chords;
            line = &inlineChords;
            shape = scanLine(*line, tokens);
        }
        if (shape != LineShape::Chord && !(shape == LineShape::Ambiguous && i % 2 == 0))
            continue;
        for (const LineToken &token : tokens) {
            if (token.role != LineToken::Role::Chord)
                continue;
            const std::string_view text =
                std::string_view(*line).substr(token.chordBegin, token.chordEnd - token.chordBegin);
            if (const std::optional<ChordReading> chord = readLineChord(text, token))
                counted(text, *chord);
        }
    }
    if (any)
        return;
    // A sheet that writes its chords among the words ("A Addio, Lugano bella ... E7 pia").
    for (const std::string &line : sheet) {
        if (lineShape(line) == LineShape::Text)
            visitChordsAmongWords(line, visit);
    }
}

// How many times each chord occurs, by root and quality, with the first and the last.
struct ChordCounts {
    std::array<std::array<int, 3>, 12> counts{};
    int total = 0;
    std::pair<int, ChordQuality> first{}, last{};

    void add(int root, ChordQuality quality)
    {
        if (total == 0)
            first = {root, quality};
        last = {root, quality};
        ++counts[std::size_t(root)][std::size_t(quality)];
        ++total;
    }
};

std::optional<MusicalKey> judgeCounts(const ChordCounts &c)
{
    if (c.total == 0)
        return std::nullopt;
    // The first and the last chord weigh more in a long song, but never outweigh its harmony.
    const double size = static_cast<double>(c.total);
    const double firstBonus = 1.5 + std::sqrt(size) * 0.5;
    const double lastBonus = 2.0 + std::sqrt(size) * 0.8;
    std::optional<MusicalKey> best;
    double bestScore = -1.0;
    for (int mode = 0; mode < 2; ++mode) {
        for (int tonic = 0; tonic < 12; ++tonic) {
            const MusicalKey key{tonic, mode == 1};
            double score = 0.0;
            for (int root = 0; root < 12; ++root) {
                for (int q = 0; q < 3; ++q) {
                    const int n = c.counts[std::size_t(root)][std::size_t(q)];
                    if (n == 0)
                        continue;
                    const auto quality = static_cast<ChordQuality>(q);
                    double weight = fit(root, quality, key);
                    if (isTonicChord(root, quality, key))
                        weight += 1.0;
                    else if (isDominantChord(root, quality, key))
                        weight += 0.3;
                    score += weight * n;
                }
            }
            if (isTonicChord(c.first.first, c.first.second, key))
                score += firstBonus;
            if (isTonicChord(c.last.first, c.last.second, key))
                score += lastBonus;
            // Ties go to the major key, whose songs are the many.
            if (score > bestScore + 1e-9) {
                bestScore = score;
                best = key;
            }
        }
    }
    return best;
}

// How many lines from the top a capo mark is looked for: a title, an author, a key line.
constexpr std::size_t CapoSearchLines = 12;

} // namespace

ChordQuality chordQuality(std::string_view suffix)
{
    const std::optional<ChordTones> tones = suffixTones(suffix);
    return tones ? qualityOf(*tones) : ChordQuality::Major;
}

std::vector<SheetChord> sheetChords(const Lines &sheet)
{
    std::vector<SheetChord> chords;
    visitSheetChords(sheet, [&chords](std::string_view text, const ChordReading &reading) {
        SheetChord chord;
        chord.root = reading.root;
        chord.quality = reading.quality;
        chord.text = std::string(text);
        chord.suffix = std::string(reading.suffix);
        chord.bass = reading.bass;
        chord.english = reading.english;
        chords.push_back(std::move(chord));
    });
    return chords;
}

NoteNaming sheetNaming(const std::vector<SheetChord> &chords)
{
    const auto english =
        std::count_if(chords.begin(), chords.end(), [](const SheetChord &c) { return c.english; });
    return english * 2 > static_cast<std::ptrdiff_t>(chords.size()) ? NoteNaming::English
                                                                    : NoteNaming::Italian;
}

std::optional<MusicalKey> judgeKey(const std::vector<SheetChord> &chords)
{
    ChordCounts counts;
    for (const SheetChord &chord : chords)
        counts.add(chord.root, chord.quality);
    return judgeCounts(counts);
}

std::optional<MusicalKey> judgeKey(const Lines &sheet)
{
    ChordCounts counts;
    visitSheetChords(sheet, [&counts](std::string_view, const ChordReading &chord) {
        counts.add(chord.root, chord.quality);
    });
    return judgeCounts(counts);
}

bool keyUsesFlats(MusicalKey key)
{
    // The major key of the same signature: a minor key's relative major is three semitones up.
    const int major = key.minor ? (key.tonic + 3) % 12 : key.tonic;
    return major == 5 || major == 10 || major == 3 || major == 8 || major == 1;
}

std::string keyName(MusicalKey key, NoteNaming naming)
{
    std::string name = noteName(key.tonic, keyUsesFlats(key), naming);
    if (naming == NoteNaming::English)
        return name + (key.minor ? " minor" : " major");
    return name + (key.minor ? " minore" : " maggiore");
}

std::string keyChordName(MusicalKey key, NoteNaming naming)
{
    return noteName(key.tonic, keyUsesFlats(key), naming) + (key.minor ? "m" : "");
}

std::optional<KeyRequest> parseKeyRequest(std::string_view text)
{
    text = trimmed(text);
    KeyRequest request;
    // "Sol maggiore", "G minor": the mode as a word.
    if (const std::size_t blank = text.find(' '); blank != std::string_view::npos) {
        const std::string mode = loweredAscii(trimmed(text.substr(blank + 1)));
        if (mode == "maggiore" || mode == "major")
            request.minor = false;
        else if (mode == "minore" || mode == "minor")
            request.minor = true;
        else
            return std::nullopt;
        text = text.substr(0, blank);
    }
    const std::optional<ChordToken> chord = parseChordToken(text);
    if (!chord || chord->bass)
        return std::nullopt;
    if (!chord->suffix.empty()) {
        // Only the plain triads name a key: "Lam", "La-", "Ami", "CM".
        if (request.minor ||
            (chord->tones != tonesOf({0, 3, 7}) && chord->tones != tonesOf({0, 4, 7})))
            return std::nullopt;
        request.minor = chord->quality() == ChordQuality::Minor;
    }
    request.tonic = chord->root.pitch();
    return request;
}

SheetCommand keyChangeCommand(MusicalKey from, MusicalKey to)
{
    const int up = degree(to.tonic, from.tonic);
    SheetCommand command;
    command.kind = Kind::ToKey;
    command.operation =
        keyUsesFlats(to) ? ChordOperation::SharpToFlat : ChordOperation::FlatToSharp;
    command.direction = up <= 6 ? Direction::Up : Direction::Down;
    command.steps = up <= 6 ? up : 12 - up;
    return command;
}

std::vector<MusicalKey> keysOfMode(bool minor)
{
    std::vector<MusicalKey> keys;
    for (int tonic = 0; tonic < 12; ++tonic)
        keys.push_back({tonic, minor});
    return keys;
}

int capoFretOfLine(std::string_view line)
{
    std::string_view t = trimmed(line);
    if (t.size() >= 2 &&
        ((t.front() == '(' && t.back() == ')') || (t.front() == '[' && t.back() == ']')))
        t = trimmed(t.substr(1, t.size() - 2));
    const std::string text = loweredAscii(t);
    std::string_view rest = text;
    if (!rest.starts_with("capo"))
        return 0;
    rest.remove_prefix(4);
    auto skip = [&rest](std::string_view word) {
        rest = trimmed(rest);
        if (rest.starts_with(word)) {
            rest.remove_prefix(word.size());
            return true;
        }
        return false;
    };
    skip("tasto");
    skip(":");
    if (skip("al") && !rest.starts_with(' '))
        return 0;
    rest = trimmed(rest);
    int fret = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 2)
        fret = fret * 10 + (rest[digits++] - '0');
    if (digits == 0 || fret < 1 || fret > 12)
        return 0;
    rest.remove_prefix(digits);
    // The degree or ordinal sign in UTF-8 or cp1252, or "st"/"nd"/"rd"/"th" after the number.
    for (std::string_view sign : {"\xC2\xB0", "\xC2\xBA", "\xB0", "\xBA", "st", "nd", "rd", "th"}) {
        if (rest.starts_with(sign)) {
            rest.remove_prefix(sign.size());
            break;
        }
    }
    skip("tasto");
    skip("fret");
    return trimmed(rest).empty() ? fret : 0;
}

std::optional<CapoMark> findCapoMark(const Lines &sheet)
{
    const std::size_t end = std::min(sheet.size(), CapoSearchLines);
    for (std::size_t i = 0; i < end; ++i) {
        if (const int fret = capoFretOfLine(sheet[i]); fret > 0)
            return CapoMark{fret, i};
    }
    return std::nullopt;
}

int capoFret(const Lines &sheet)
{
    const std::optional<CapoMark> mark = findCapoMark(sheet);
    return mark ? mark->fret : 0;
}

std::string capoLineText(int fret, bool utf8)
{
    return "Capotasto al " + std::to_string(fret) + (utf8 ? "\xC2\xB0" : "\xB0") + " tasto";
}

void setCapo(Lines &sheet, int fret, bool utf8)
{
    fret = std::clamp(fret, 0, MaxCapoFret);
    const std::optional<CapoMark> mark = findCapoMark(sheet);
    const int oldFret = mark ? mark->fret : 0;
    if (fret == oldFret)
        return;
    // The chords as written are the shapes for the old capo; the new shapes sound the same.
    if (const std::optional<MusicalKey> shapes = judgeKey(sheet)) {
        const MusicalKey newShapes{(shapes->tonic + oldFret - fret + 24) % 12, shapes->minor};
        runSheetCommand(sheet, keyChangeCommand(*shapes, newShapes));
    }
    if (mark) {
        const std::size_t at = mark->line;
        if (fret > 0) {
            sheet[at] = capoLineText(fret, utf8);
        } else if (at % 2 == 1 && trimmed(sheet[at - 1]).empty()) {
            sheet.erase(sheet.begin() + std::ptrdiff_t(at - 1),
                        sheet.begin() + std::ptrdiff_t(at + 1));
        } else {
            sheet[at].clear();
        }
        return;
    }
    // Under a title pair at the top (no chord over it), else at the very top.
    std::size_t at = 0;
    if (sheet.size() >= 2 && trimmed(sheet[0]).empty() && !trimmed(sheet[1]).empty() &&
        lineKindAt(sheet, 1) == LineKind::Text)
        at = 2;
    sheet.insert(sheet.begin() + std::ptrdiff_t(at), {std::string(), capoLineText(fret, utf8)});
}

} // namespace melvora
