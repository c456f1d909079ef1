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

bool startsWithFolded(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && loweredAscii(text.substr(0, prefix.size())) == prefix;
}

int degree(int root, int tonic)
{
    return (root - tonic + 12) % 12;
}

// How well a chord sits in a key: its own chords count whole, the usual borrowed ones a part.
double fit(const SheetChord &chord, MusicalKey key)
{
    const int d = degree(chord.root, key.tonic);
    switch (chord.quality) {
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

bool isTonicChord(const SheetChord &chord, MusicalKey key)
{
    return chord.root == key.tonic &&
           chord.quality == (key.minor ? ChordQuality::Minor : ChordQuality::Major);
}

bool isDominantChord(const SheetChord &chord, MusicalKey key)
{
    return degree(chord.root, key.tonic) == 7 && chord.quality == ChordQuality::Major;
}

constexpr std::array<std::string_view, 12> italianSharps = {
    "Do", "Do#", "Re", "Re#", "Mi", "Fa", "Fa#", "Sol", "Sol#", "La", "La#", "Si"};
constexpr std::array<std::string_view, 12> italianFlats = {
    "Do", "Reb", "Re", "Mib", "Mi", "Fa", "Solb", "Sol", "Lab", "La", "Sib", "Si"};
constexpr std::array<std::string_view, 12> englishSharps = {"C",  "C#", "D",  "D#", "E",  "F",
                                                            "F#", "G",  "G#", "A",  "A#", "B"};
constexpr std::array<std::string_view, 12> englishFlats = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                           "Gb", "G",  "Ab", "A",  "Bb", "B"};

std::optional<SheetChord> readChord(std::string_view text, bool lowerMinor = false)
{
    std::string reading(text);
    if (lowerMinor && !reading.empty())
        reading[0] = static_cast<char>(reading[0] - 'a' + 'A');
    const std::optional<ChordToken> chord = parseChordToken(reading);
    if (!chord)
        return std::nullopt;
    SheetChord sheetChord;
    sheetChord.root = chord->root.pitch();
    sheetChord.quality = lowerMinor ? ChordQuality::Minor : chordQuality(chord->suffix);
    sheetChord.english = chord->root.naming == NoteNaming::English;
    sheetChord.text = std::string(text);
    sheetChord.suffix = lowerMinor ? std::string("m") : std::string(chord->suffix);
    sheetChord.bass = chord->bass ? chord->bass->pitch() : -1;
    return sheetChord;
}

// "(D)Der (A)Mond": chords in round or square brackets inside a line of lyrics.
void addBracketedChords(std::string_view line, std::vector<SheetChord> &chords)
{
    for (std::size_t at = line.find_first_of("(["); at != std::string_view::npos;
         at = line.find_first_of("([", at + 1)) {
        const char close = line[at] == '(' ? ')' : ']';
        const std::size_t end = line.find(close, at + 1);
        if (end == std::string_view::npos)
            return;
        if (std::optional<SheetChord> chord = readChord(trimmed(line.substr(at + 1, end - at - 1))))
            chords.push_back(std::move(*chord));
    }
}

// A word no lyric has: a sign, a number or a minor mark after the note ("E7", "Do#", "Lam").
bool onlyAChord(const ChordToken &chord)
{
    return chord.root.accidental != 0 || chord.bass || !chord.suffix.empty();
}

void addChordsAmongWords(std::string_view line, std::vector<SheetChord> &chords)
{
    std::vector<SheetChord> found;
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
        if (std::optional<SheetChord> sheetChord = readChord(word))
            found.push_back(std::move(*sheetChord));
    }
    if (certain && found.size() >= 2)
        chords.insert(chords.end(), found.begin(), found.end());
}

// How many lines from the top a capo mark is looked for: a title, an author, a key line.
constexpr std::size_t CapoSearchLines = 12;

} // namespace

ChordQuality chordQuality(std::string_view suffix)
{
    if (suffix.empty())
        return ChordQuality::Major;
    // A capital M, "maj" and the triangle are major sevenths, never minor.
    if (suffix.starts_with('M') || startsWithFolded(suffix, "maj") ||
        suffix.starts_with("\xCE\x94"))
        return ChordQuality::Major;
    if (startsWithFolded(suffix, "dim") || suffix.starts_with("\xC2\xB0") ||
        suffix.starts_with("\xC3\xB8") || suffix == "o" || suffix.starts_with("o7"))
        return ChordQuality::Diminished;
    if (suffix.starts_with('m') || suffix.starts_with('-')) {
        // Half-diminished: "m7/5-", "m7b5", "-7(b5)".
        if (suffix.find("5-") != std::string_view::npos ||
            suffix.find("b5") != std::string_view::npos)
            return ChordQuality::Diminished;
        return ChordQuality::Minor;
    }
    return ChordQuality::Major;
}

std::vector<SheetChord> sheetChords(const Lines &sheet)
{
    std::vector<SheetChord> chords;
    const std::vector<LineKind> kinds = classifyLines(sheet);
    std::vector<LineToken> tokens;
    std::string inlineChords;
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        if (kinds[i] == LineKind::Text) {
            addBracketedChords(sheet[i], chords);
            continue;
        }
        if (kinds[i] != LineKind::Chord && kinds[i] != LineKind::Inline)
            continue;
        // Chords inside the lyrics ("[Re]Andate per le [Sol]strade") count as over them.
        if (kinds[i] == LineKind::Inline)
            inlineChords = splitInlineChords(sheet[i]).chords;
        const std::string &line = kinds[i] == LineKind::Inline ? inlineChords : sheet[i];
        scanLine(line, tokens);
        for (const LineToken &token : tokens) {
            if (token.role != LineToken::Role::Chord)
                continue;
            std::string_view text =
                std::string_view(line).substr(token.chordBegin, token.chordEnd - token.chordBegin);
            if (std::optional<SheetChord> chord = readChord(text, token.lowerMinor))
                chords.push_back(std::move(*chord));
        }
    }
    // A sheet that writes its chords among the words ("A Addio, Lugano bella ... E7 pia"): the
    // lines where some word can be nothing but a chord.
    if (chords.empty()) {
        for (std::size_t i = 0; i < sheet.size(); ++i) {
            if (kinds[i] == LineKind::Text)
                addChordsAmongWords(sheet[i], chords);
        }
    }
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
    if (chords.empty())
        return std::nullopt;
    // The first and the last chord weigh more in a long song, but never outweigh its harmony.
    const double size = static_cast<double>(chords.size());
    const double firstBonus = 1.5 + std::sqrt(size) * 0.5;
    const double lastBonus = 2.0 + std::sqrt(size) * 0.8;
    std::optional<MusicalKey> best;
    double bestScore = -1.0;
    for (int mode = 0; mode < 2; ++mode) {
        for (int tonic = 0; tonic < 12; ++tonic) {
            const MusicalKey key{tonic, mode == 1};
            double score = 0.0;
            for (const SheetChord &chord : chords) {
                score += fit(chord, key);
                if (isTonicChord(chord, key))
                    score += 1.0;
                else if (isDominantChord(chord, key))
                    score += 0.3;
            }
            if (isTonicChord(chords.front(), key))
                score += firstBonus;
            if (isTonicChord(chords.back(), key))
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

std::optional<MusicalKey> judgeKey(const Lines &sheet)
{
    return judgeKey(sheetChords(sheet));
}

bool keyUsesFlats(MusicalKey key)
{
    // The major key of the same signature: a minor key's relative major is three semitones up.
    const int major = key.minor ? (key.tonic + 3) % 12 : key.tonic;
    return major == 5 || major == 10 || major == 3 || major == 8 || major == 1;
}

std::string noteName(int pitch, bool flats, NoteNaming naming)
{
    const int p = ((pitch % 12) + 12) % 12;
    const auto &names = naming == NoteNaming::English ? (flats ? englishFlats : englishSharps)
                                                      : (flats ? italianFlats : italianSharps);
    return std::string(names[std::size_t(p)]);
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
    const std::string_view suffix = chord->suffix;
    if (!suffix.empty()) {
        if (request.minor)
            return std::nullopt;
        if (suffix == "m" || suffix == "-" || suffix == "min")
            request.minor = true;
        else if (suffix == "M" || suffix == "maj")
            request.minor = false;
        else
            return std::nullopt;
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
