// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/chordtoken.h"

#include <array>

namespace melvora {

namespace {

// pitch is semitones above do, which is 0, and name is compared with the text lowered letter by
// letter.
struct ItalianNote {
    std::string_view name; // lower case
    int pitch;
};

// "sol" before "si": both start with "s".
constexpr std::array<ItalianNote, 7> italianNotes{{
    {"sol", 7},
    {"do", 0},
    {"re", 2},
    {"mi", 4},
    {"fa", 5},
    {"la", 9},
    {"si", 11},
}};

constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// An empty string counts as Lower because allLower is tested first, and a single capital counts as
// Upper. "Sol" gives Capitalised, "SOL" Upper and "sOL" Mixed.
NameCase caseOf(std::string_view letters)
{
    bool allUpper = true;
    bool allLower = true;
    bool tailLower = true;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const bool upper = isUpper(letters[i]);
        allUpper = allUpper && upper;
        allLower = allLower && !upper;
        if (i > 0)
            tailLower = tailLower && !upper;
    }
    if (allLower)
        return NameCase::Lower;
    if (allUpper)
        return NameCase::Upper;
    if (tailLower)
        return NameCase::Capitalised;
    return NameCase::Mixed;
}

// Suffix parts, longest first where one starts another; signs in UTF-8 and in cp1252.
constexpr std::array<std::string_view, 22> suffixWords{{
    "maj",      "Maj",      "MAJ",      "min",  "dim",  "aug", "sus", "add", "alt", "omit", "no",
    "\xC2\xB0", "\xC3\xB8", "\xCE\x94", "\xB0", "\xF8", "M",   "m",   "-",   "+",   "(",    ")",
}};

} // namespace

// For an English name, the lowered first letter minus 'a' indexes letterPitch. For an Italian
// name, the full letters must match a table name. A flat adds 11, which the final % 12 turns into
// one semitone down: "Sib" is 11 + 11 = 22, and 22 % 12 = 10.
int NoteName::pitch() const
{
    int base = 0;
    if (naming == NoteNaming::English) {
        static constexpr int letterPitch[] = {9, 11, 0, 2, 4, 5, 7}; // A to G
        base = letterPitch[lower(letters[0]) - 'a'];
    } else {
        for (const ItalianNote &note : italianNotes) {
            if (note.name.size() != letters.size())
                continue;
            bool same = true;
            for (std::size_t i = 0; i < letters.size(); ++i)
                same = same && lower(letters[i]) == note.name[i];
            if (same) {
                base = note.pitch;
                break;
            }
        }
    }
    if (accidental == '#')
        base += 1;
    else if (accidental == 'b' || accidental == 'B')
        base += 11;
    return base % 12;
}

// Italian names are tried first and need only be a prefix of text, so "Lam" reads as "La" and
// "Fa#" as "Fa". Only when no Italian name matches is a single English letter taken, A to G in
// capitals, or a to g when reading.lowerEnglish is set. Empty text matches nothing and gives
// nullopt. At most one accidental is taken, and only if a character follows the name.
std::optional<NoteName> parseNoteName(std::string_view text, NoteReading reading)
{
    NoteName note;
    const char first = text.empty() ? '\0' : lower(text[0]);
    for (const ItalianNote &candidate : italianNotes) {
        const std::size_t n = candidate.name.size();
        if (text.size() < n || candidate.name[0] != first)
            continue;
        bool same = true;
        for (std::size_t i = 0; i < n; ++i)
            same = same && lower(text[i]) == candidate.name[i];
        if (same) {
            note.naming = NoteNaming::Italian;
            note.letters = text.substr(0, n);
            note.nameCase = caseOf(note.letters);
            break;
        }
    }
    if (note.letters.empty()) {
        const bool upper = !text.empty() && text[0] >= 'A' && text[0] <= 'G';
        const bool lowerCase = reading.lowerEnglish && first >= 'a' && first <= 'g';
        if (!upper && !lowerCase)
            return std::nullopt;
        note.naming = NoteNaming::English;
        note.nameCase = upper ? NameCase::Upper : NameCase::Lower;
        note.letters = text.substr(0, 1);
    }
    note.length = note.letters.size();
    if (note.length < text.size()) {
        const char sign = text[note.length];
        // A capital B after one letter is the note B itself ("AB" is no chord, "SIB" is SIb).
        const bool capitalFlat =
            reading.capitalFlat && sign == 'B' && note.naming == NoteNaming::Italian;
        if (sign == '#' || sign == 'b' || capitalFlat) {
            note.accidental = sign;
            ++note.length;
        }
    }
    return note;
}

// Reads left to right and returns false at the first piece it cannot match. Digit runs are skipped
// whole. suffixWords is tried in order, so "maj" is taken before "m" can match. Parentheses are
// counted and must balance, and a ")" with no "(" open fails at once. Empty text passes.
bool isChordSuffix(std::string_view text)
{
    int depth = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isDigit(c)) {
            while (i < text.size() && isDigit(text[i]))
                ++i;
            continue;
        }
        // An accidental or a slash inside a suffix alters a degree: "b5", "#9", "6/9", "7/5-".
        if ((c == '#' || c == 'b' || c == '/') && i + 1 < text.size() && isDigit(text[i + 1])) {
            ++i;
            continue;
        }
        bool matched = false;
        for (std::string_view word : suffixWords) {
            if (word[0] == c && text.substr(i).starts_with(word)) {
                if (word == "(")
                    ++depth;
                else if (word == ")" && --depth < 0)
                    return false;
                i += word.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    return depth == 0;
}

// The root comes first, then the optional bass, then the suffix left between them. All three use
// the default reading, so lower-case English letters are not read as notes.
std::optional<ChordToken> parseChordToken(std::string_view text)
{
    const std::optional<NoteName> root = parseNoteName(text);
    if (!root)
        return std::nullopt;
    ChordToken chord;
    chord.root = *root;
    std::string_view rest = text.substr(root->length);
    // A slash followed by a note name starts the bass; one followed by a digit belongs to the
    // suffix ("6/9").
    std::size_t slash = rest.find('/');
    // In "Do6/9/Sol", rest is "6/9/Sol". The slash at 1 is followed by 9 and is skipped; the slash
    // at 3 starts the bass "Sol".
    while (slash != std::string_view::npos && slash + 1 < rest.size() && isDigit(rest[slash + 1]))
        slash = rest.find('/', slash + 1);
    if (slash != std::string_view::npos) {
        const std::string_view bassText = rest.substr(slash + 1);
        const std::optional<NoteName> bass = parseNoteName(bassText);
        // The bass must take all the text after the slash, so "Sol/Mi7" is rejected rather than
        // read with a suffix on the bass.
        if (!bass || bass->length != bassText.size())
            return std::nullopt;
        chord.bass = *bass;
        rest = rest.substr(0, slash);
    }
    if (!isChordSuffix(rest))
        return std::nullopt;
    chord.suffix = rest;
    return chord;
}

} // namespace melvora
