// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/chord.h"

#include <algorithm>
#include <array>
#include <vector>

namespace melvora {

namespace {

// A solmisation name in lower case with its pitch class above Do. readNote matches a text's prefix
// against these names, and NoteName::pitch matches its letters against them.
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

// Indexed by a letter's offset from 'a' in lower case. For example, 'E' gives index 4 and pitch 4,
// and 'B' gives index 1 and pitch 11.
constexpr int englishPitch[] = {9, 11, 0, 2, 4, 5, 7}; // A to G

// Works on ASCII only, so UTF-8 and cp1252 bytes pass through unchanged.
constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Both signs are three bytes in UTF-8. readNote adds sharpSign's size for either sign, so the two
// must stay the same length.
constexpr std::string_view sharpSign = "\xE2\x99\xAF"; // ♯
constexpr std::string_view flatSign = "\xE2\x99\xAD";  // ♭

// Classifies a name by its capitals. "Sol" fails the all-upper and all-lower tests but keeps a
// lower-case tail, so it is Capitalised. "sOL" fails all three tests and is Mixed.
NameCase caseOf(std::string_view letters)
{
    bool allUpper = true;
    bool allLower = true;
    bool tailLower = true;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const bool up = isUpper(letters[i]);
        allUpper = allUpper && up;
        allLower = allLower && !up;
        if (i > 0)
            tailLower = tailLower && !up;
    }
    // Lower is tested before Upper and Upper before Capitalised. A one-letter capital such as "F"
    // therefore comes out Upper, never Capitalised.
    if (allLower)
        return NameCase::Lower;
    if (allUpper)
        return NameCase::Upper;
    if (tailLower)
        return NameCase::Capitalised;
    return NameCase::Mixed;
}

// Bits 0, 4 and 7 are set. This is the result of an empty suffix, and it is the base that
// modifiers build on when no spelling of a kind matches.
constexpr ChordTones Major = tonesOf({0, 4, 7});

// Every kind with the spellings it is known by, the kind's own name first. Unicode signs come in
// UTF-8 and in cp1252, as sheets are read in either.
constexpr ChordKind kinds[] = {
    {"", Major, "|M|maj|Maj|MAJ|major|Major"},
    {"m", tonesOf({0, 3, 7}), "m|-|mi|min|minor"},
    // Played as its seventh on a guitar, as the fingering table plays it.
    {"dim", tonesOf({0, 3, 6, 9}),
     "dim|\xC2\xB0|\xB0|\xC2\xBA|\xBA|dim7|\xC2\xB0"
     "7|\xB0"
     "7|\xC2\xBA"
     "7|\xBA"
     "7|o7"},
    {"m7b5", tonesOf({0, 3, 6, 10}),
     "m7b5|m7(b5)|m7/5-|m7-5|m7(5-)|-7b5|-7(b5)|-7/5-|mi7b5|min7b5|\xC3\xB8|\xF8|\xC3\xB8"
     "7|"
     "\xF8"
     "7|\xC3\x98|\xD8"},
    {"aug", tonesOf({0, 4, 8}), "aug|+|+5|5+|#5|(#5)|(+5)"},
    {"5-", tonesOf({0, 4, 6}), "5-|b5|(b5)|-5|(5-)"},
    {"sus4", tonesOf({0, 5, 7}), "sus4|sus|4|(sus4)"},
    {"sus2", tonesOf({0, 2, 7}), "sus2|(sus2)|sus9"},
    {"add9", tonesOf({0, 2, 4, 7}), "add9|add2|2|(9)|(add9)|(2)"},
    {"madd9", tonesOf({0, 2, 3, 7}), "madd9|m(add9)|m(9)|madd2|m2|-add9|-(9)|mi(add9)"},
    {"add11", tonesOf({0, 4, 5, 7}), "add11|add4|(add11)"},
    {"5", tonesOf({0, 7}), "5|(5)|no3|(no3)"},
    {"unis", tonesOf({0}), "unis"},
    {"6", tonesOf({0, 4, 7, 9}), "6|add6|maj6|M6|(6)"},
    {"m6", tonesOf({0, 3, 7, 9}), "m6|-6|mi6|min6"},
    {"6/9", tonesOf({0, 2, 4, 7, 9}), "6/9|69|6(9)|6add9"},
    {"m6/9", tonesOf({0, 2, 3, 7, 9}), "m6/9|m69|-6/9"},
    {"7", tonesOf({0, 4, 7, 10}), "7|dom7|dom"},
    {"maj7", tonesOf({0, 4, 7, 11}),
     "maj7|Maj7|MAJ7|M7|7+|7M|\xCE\x94|\xCE\x94"
     "7|j7|7maj|major7"},
    {"m7", tonesOf({0, 3, 7, 10}), "m7|-7|mi7|min7|minor7"},
    {"mmaj7", tonesOf({0, 3, 7, 11}),
     "mmaj7|mMaj7|mM7|m(maj7)|mi(maj7)|min(maj7)|m(M7)|-maj7|-M7|-\xCE\x94|m\xCE\x94|m7+|-7+|"
     "m7M|m/maj7|minmaj7|m(7+)"},
    {"9", tonesOf({0, 2, 4, 7, 10}), "9|dom9|7(9)|7/9|7add9"},
    {"maj9", tonesOf({0, 2, 4, 7, 11}),
     "maj9|Maj9|M9|\xCE\x94"
     "9|9/7+|7+/9|maj7(9)"},
    {"m9", tonesOf({0, 2, 3, 7, 10}), "m9|-9|mi9|min9|m7(9)|m7/9"},
    {"11", tonesOf({0, 2, 5, 7, 10}), "11|dom11|9sus4|9sus"},
    {"m11", tonesOf({0, 2, 3, 5, 7, 10}), "m11|-11|mi11|min11"},
    {"13", tonesOf({0, 2, 4, 7, 9, 10}), "13|dom13"},
    {"m13", tonesOf({0, 2, 3, 7, 9, 10}), "m13|-13|mi13|min13"},
    {"maj13", tonesOf({0, 2, 4, 7, 9, 11}),
     "maj13|M13|\xCE\x94"
     "13"},
    {"7sus4", tonesOf({0, 5, 7, 10}), "7sus4|7sus|7/4|sus7|7(sus4)"},
    {"7b5", tonesOf({0, 4, 6, 10}), "7b5|7(b5)|7/5-|7-5|7(5-)"},
    {"7#5", tonesOf({0, 4, 8, 10}), "7#5|7(#5)|7/5+|7+5|aug7|+7|7aug|7(5+)"},
    {"7b9", tonesOf({0, 1, 4, 7, 10}), "7b9|7(b9)|9-|7-9|7/9-"},
    {"7#9", tonesOf({0, 3, 4, 7, 10}), "7#9|7(#9)|9+|7+9|7/9+"},
    {"7#11", tonesOf({0, 4, 6, 7, 10}), "7#11|7(#11)|7/11+|7+11"},
    {"9#11", tonesOf({0, 2, 4, 6, 7, 10}), "9#11|9(#11)|11+|9/11+"},
    {"7alt", tonesOf({0, 1, 3, 4, 6, 8, 10}), "7alt|alt|7(alt)"},
};

// An Italian root never takes these: "Remi", "Lamino" are words.
bool englishOnly(std::string_view spelling)
{
    // Rejects "mi", "mi7", "minor" and every other spelling that begins with "mi", except the
    // exact "min".
    return spelling.starts_with("mi") && spelling != "min";
}

// One spelling of a kind together with that kind's notes. It is a bucket entry in HeadIndex.
struct Head {
    std::string_view spelling;
    ChordTones tones;
};

// The spellings by their first byte, longest first, so the first that matches is the longest.
class HeadIndex {
public:
    // Splits every kind's spellings at '|' and files each piece under its first byte. Then each
    // bucket is ordered by length.
    HeadIndex()
    {
        for (const ChordKind &kind : kinds) {
            std::string_view rest = kind.spellings;
            for (;;) {
                const std::size_t bar = rest.find('|');
                const std::string_view spelling = rest.substr(0, bar);
                // Empty pieces are skipped. Major's list begins with '|', so the plain major chord
                // is only reached through suffixTones' empty-suffix case.
                if (!spelling.empty())
                    m_byFirst[static_cast<unsigned char>(spelling[0])].push_back(
                        {spelling, kind.tones});
                if (bar == std::string_view::npos)
                    break;
                rest.remove_prefix(bar + 1);
            }
        }
        for (auto &heads : m_byFirst) {
            // The sort is stable, so spellings of equal length keep the table's order. In the 'm'
            // bucket, "m7b5" comes before "m7", and "m7" before "m". A suffix "m7b5" therefore
            // reads as its own kind and never as "m7" with a flat fifth.
            std::stable_sort(heads.begin(), heads.end(), [](const Head &a, const Head &b) {
                return a.spelling.size() > b.spelling.size();
            });
        }
    }

    // text must not be empty, because its first byte picks the bucket. Spellings for English roots
    // only are passed over for an Italian root. For "Remi", "mi" is skipped and "m" matches, but
    // the remaining "i" then fails in readModifiers.
    const Head *longest(std::string_view text, NoteNaming naming) const
    {
        for (const Head &head : m_byFirst[static_cast<unsigned char>(text[0])]) {
            if (text.starts_with(head.spelling) &&
                (naming == NoteNaming::English || !englishOnly(head.spelling)))
                return &head;
        }
        return nullptr;
    }

private:
    // 256 buckets indexed by the first byte read as unsigned char. Bytes above 127, which lead the
    // UTF-8 and cp1252 signs, fall into their own buckets.
    std::array<std::vector<Head>, 256> m_byFirst;
};

const HeadIndex &headIndex()
{
    // A function-local static: it is built on the first call and shared by every later one.
    static const HeadIndex index;
    return index;
}

// The callers here pass 0 to 11, which keeps every bit within ChordTones.
void add(ChordTones &tones, int semitones)
{
    tones = static_cast<ChordTones>(tones | 1u << semitones);
}

void drop(ChordTones &tones, int semitones)
{
    tones = static_cast<ChordTones>(tones & ~(1u << semitones));
}

// A degree written after a kind: "9", "b9", "#11", "11+", "5-", "7+" (the Italian major seventh).
bool applyDegree(ChordTones &tones, int degree, int alter)
{
    // Each case first checks the sign its degree allows and returns false without touching tones,
    // then edits the bits. On a major chord, "b5" drops 7 and adds 6, which gives the tones of
    // "5-". On a seventh chord, "b9" drops 2 and adds 1.
    switch (degree) {
    case 2:
        if (alter != 0)
            return false;
        add(tones, 2);
        return true;
    case 4:
        // A fourth is read as a sus: both thirds go and the fourth comes in.
        if (alter != 0)
            return false;
        drop(tones, 3);
        drop(tones, 4);
        add(tones, 5);
        return true;
    case 5:
        // Only an altered fifth replaces the natural one. A plain 5 just makes sure bit 7 is set.
        if (alter != 0)
            drop(tones, 7);
        add(tones, 7 + alter);
        return true;
    case 6:
        if (alter > 0)
            return false;
        add(tones, 9 + alter);
        return true;
    case 7:
        // "7+" is the major seventh: it drops 10 and adds 11. A plain 7 adds 10 only when no major
        // seventh is already there, so "maj7" followed by 7 stays a major seventh.
        if (alter < 0)
            return false;
        if (alter > 0)
            drop(tones, 10);
        if (!hasTone(tones, 11))
            add(tones, 10 + alter);
        return true;
    case 9:
        // A ninth adds bit 2 without implying a seventh. "#9" drops 2 and adds 3.
        if (alter != 0)
            drop(tones, 2);
        add(tones, 2 + alter);
        return true;
    case 11:
        if (alter < 0)
            return false;
        if (alter > 0)
            drop(tones, 5);
        add(tones, 5 + alter);
        return true;
    case 13:
        if (alter > 0)
            return false;
        if (alter < 0)
            drop(tones, 9);
        add(tones, 9 + alter);
        return true;
    default:
        return false;
    }
}

// A sign before or after a degree: 'b', '#', '-', '+', '♭', '♯'; its size in bytes, 0 for none.
std::size_t signAt(std::string_view text, int &alter)
{
    // '-' and '+' count as flat and sharp here, as "-5" and "+5" do in the table. alter is written
    // only when a sign is found.
    if (text.empty())
        return 0;
    if (text[0] == 'b' || text[0] == '-') {
        alter = -1;
        return 1;
    }
    if (text[0] == '#' || text[0] == '+') {
        alter = 1;
        return 1;
    }
    if (text.starts_with(flatSign)) {
        alter = -1;
        return flatSign.size();
    }
    if (text.starts_with(sharpSign)) {
        alter = 1;
        return sharpSign.size();
    }
    return 0;
}

// One degree with its sign at the start of text; its size, 0 when there is none.
std::size_t degreeAt(std::string_view text, int &degree, int &alter)
{
    // Reads up to two digits after an optional sign, so "135" yields 13 and leaves "5". A sign
    // with no digit after it gives 0, so "b" alone is no degree.
    alter = 0;
    std::size_t at = signAt(text, alter);
    std::size_t digits = at;
    while (digits < text.size() && isDigit(text[digits]) && digits - at < 2)
        ++digits;
    if (digits == at)
        return 0;
    degree = 0;
    for (std::size_t i = at; i < digits; ++i)
        degree = degree * 10 + (text[i] - '0');
    // A trailing sign is taken only when there is no leading one. "11+" gives degree 11, alter +1
    // and size 3. "5-" gives 5, alter -1 and size 2.
    if (at == 0 && digits < text.size() && (text[digits] == '+' || text[digits] == '-')) {
        alter = text[digits] == '+' ? 1 : -1;
        ++digits;
    }
    return digits;
}

// What follows a kind: alterations, added and left-out notes, a sus, the major seventh of a
// minor chord; in brackets or not, apart by ",", "." or "/".
std::optional<ChordTones> readModifiers(std::string_view rest, ChordTones tones)
{
    // depth counts open brackets without pairing them to separators. needItem rejects a closing
    // bracket, a second separator or the end straight after '(' or a separator, so "()" and "7,"
    // fail.
    int depth = 0;
    bool needItem = false; // after an opening bracket or a separator
    while (!rest.empty()) {
        const char c = rest[0];
        if (c == '(') {
            ++depth;
            rest.remove_prefix(1);
            needItem = true;
            continue;
        }
        if (c == ')') {
            if (depth == 0 || needItem)
                return std::nullopt;
            --depth;
            rest.remove_prefix(1);
            continue;
        }
        if (c == ',' || c == '.' || c == '/') {
            if (needItem)
                return std::nullopt;
            rest.remove_prefix(1);
            needItem = true;
            continue;
        }
        needItem = false;
        int degree = 0;
        int alter = 0;
        // "add" is matched exactly here. The break still passes through the bracket check below,
        // so "(add" fails.
        if (rest == "add") {
            // Cut short, as some sheets write it: the added ninth.
            add(tones, 2);
            break;
        }
        if (rest.starts_with("add")) {
            const std::size_t size = degreeAt(rest.substr(3), degree, alter);
            if (size == 0 || !applyDegree(tones, degree, alter))
                return std::nullopt;
            rest.remove_prefix(3 + size);
            continue;
        }
        if (rest.starts_with("no") || rest.starts_with("omit")) {
            // "no" is two bytes and "omit" is four. "3" drops both thirds, "5" drops every form of
            // the fifth, and any other character rejects the suffix.
            rest.remove_prefix(rest[0] == 'n' ? 2 : 4);
            if (rest.starts_with('3')) {
                drop(tones, 3);
                drop(tones, 4);
            } else if (rest.starts_with('5')) {
                drop(tones, 6);
                drop(tones, 7);
                drop(tones, 8);
            } else {
                return std::nullopt;
            }
            rest.remove_prefix(1);
            continue;
        }
        if (rest.starts_with("sus")) {
            // "sus2" adds 2, while "sus" and "sus4" add 5. In both cases the thirds are dropped
            // first.
            rest.remove_prefix(3);
            drop(tones, 3);
            drop(tones, 4);
            if (rest.starts_with('2')) {
                add(tones, 2);
                rest.remove_prefix(1);
            } else {
                add(tones, 5);
                if (rest.starts_with('4'))
                    rest.remove_prefix(1);
            }
            continue;
        }
        if (rest.starts_with("alt")) {
            // Adds b9, #9, b5, #5 and b7, then drops the natural ninth and fifth. On Major {0,4,7}
            // this gives {0,1,3,4,6,8,10}, the table's "7alt".
            tones = static_cast<ChordTones>(tones | tonesOf({1, 3, 6, 8, 10}));
            drop(tones, 2);
            drop(tones, 7);
            rest.remove_prefix(3);
            continue;
        }
        // The major seventh written after a minor sign: "m(maj7)", "-Δ".
        bool seventh = false;
        // A major sign after a minor head swaps the minor seventh for the major one. For example,
        // "m" {0,3,7} followed by "(maj7)" becomes {0,3,7,11}, the tones of "mmaj7".
        for (std::string_view major : {"maj7", "Maj7", "M7",
                                       "\xCE\x94"
                                       "7",
                                       "\xCE\x94", "maj"}) {
            if (rest.starts_with(major)) {
                drop(tones, 10);
                add(tones, 11);
                rest.remove_prefix(major.size());
                seventh = true;
                break;
            }
        }
        if (seventh)
            continue;
        // Anything not matched above must be a degree; otherwise the whole suffix is rejected.
        const std::size_t size = degreeAt(rest, degree, alter);
        if (size == 0 || !applyDegree(tones, degree, alter))
            return std::nullopt;
        rest.remove_prefix(size);
    }
    if (depth != 0 || needItem)
        return std::nullopt;
    return tones;
}

} // namespace

// English names use only the first letter. That letter must be A to G in either case, as readNote
// ensures. Italian names match their whole letters, ignoring case.
int NoteName::pitch() const
{
    int base = 0;
    if (naming == NoteNaming::English) {
        base = englishPitch[lower(letters[0]) - 'a'];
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
    // A flat adds 11 so the sum stays non-negative before the modulo. "Sib" gives (11 + 11) % 12 =
    // 10, and "Dob" gives 11.
    if (accidental == '#')
        base += 1;
    else if (accidental == 'b')
        base += 11;
    return base % 12;
}

namespace {

// With italian set, solmisation names are tried first as a case-insensitive prefix. "Do7" reads
// Do, while "D7" fails that match and reads the English D. With italian unset, the loop stops at
// once.
std::optional<NoteName> readNote(std::string_view text, NoteReading reading, bool italian)
{
    NoteName note;
    // An empty text gives '\0', which matches no name, so the function returns nothing.
    const char first = text.empty() ? '\0' : lower(text[0]);
    for (const ItalianNote &candidate : italianNotes) {
        if (!italian)
            break;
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
        // English capitals A to G are always read. Lower-case letters are read only with
        // reading.lowerEnglish, so "bb" then reads as B flat.
        const bool up = !text.empty() && text[0] >= 'A' && text[0] <= 'G';
        const bool lowerCase = reading.lowerEnglish && first >= 'a' && first <= 'g';
        if (!up && !lowerCase)
            return std::nullopt;
        note.naming = NoteNaming::English;
        note.nameCase = up ? NameCase::Upper : NameCase::Lower;
        note.letters = text.substr(0, 1);
    }
    note.length = note.letters.size();
    const std::string_view rest = text.substr(note.length);
    if (rest.empty())
        return note;
    // A capital B after one letter is the note B itself ("AB" is no chord, "SIB" is SIb).
    const bool capitalFlat =
        reading.capitalFlat && rest[0] == 'B' && note.naming == NoteNaming::Italian;
    if (rest[0] == '#' || rest[0] == 'b' || capitalFlat) {
        note.accidental = rest[0] == '#' ? '#' : 'b';
        ++note.length;
    } else if (rest.starts_with(sharpSign) || rest.starts_with(flatSign)) {
        note.accidental = rest.starts_with(sharpSign) ? '#' : 'b';
        note.length += sharpSign.size();
    }
    return note;
}

// Tries each '/' from left to right. The first one whose whole remainder reads as a note becomes
// the bass. "Am7/G" gets bass G, while "C6/9" keeps "6/9" as its suffix because "9" is no note.
std::optional<ChordToken> readChord(std::string_view text, NoteReading reading, bool italian)
{
    const std::optional<NoteName> root = readNote(text, reading, italian);
    if (!root)
        return std::nullopt;
    ChordToken chord;
    chord.root = *root;
    std::string_view rest = text.substr(root->length);
    // A slash followed by a note name to the end starts the bass; one followed by a degree
    // belongs to the suffix ("6/9", "7/5-").
    for (std::size_t slash = rest.find('/'); slash != std::string_view::npos;
         slash = rest.find('/', slash + 1)) {
        const std::string_view bassText = rest.substr(slash + 1);
        const std::optional<NoteName> bass = readNote(bassText, reading, true);
        if (bass && bass->length == bassText.size()) {
            chord.bass = *bass;
            rest = rest.substr(0, slash);
            break;
        }
    }
    // The root's naming is passed on so that an Italian root cannot take the spellings reserved
    // for English roots.
    const std::optional<ChordTones> tones = suffixTones(rest, root->naming);
    if (!tones)
        return std::nullopt;
    chord.suffix = rest;
    chord.tones = *tones;
    return chord;
}

} // namespace

std::optional<NoteName> parseNoteName(std::string_view text, NoteReading reading)
{
    // Italian names are always tried, so "Do" reads as Do and never as an English D.
    return readNote(text, reading, true);
}

bool startsLikeItalianName(std::string_view text)
{
    if (text.size() < 2)
        return false;
    // Compares only two letters, so "SOI-" matches "sol" through "so".
    return std::any_of(italianNotes.begin(), italianNotes.end(), [text](const ItalianNote &note) {
        return lower(text[0]) == note.name[0] && lower(text[1]) == note.name[1];
    });
}

ChordQuality qualityOf(ChordTones tones)
{
    // A major third wins even beside a minor one, so "7#9" counts as Major. A minor third with a
    // flat fifth and no perfect fifth counts as Diminished, as "m7b5" does. Chords without a third
    // count as Major.
    if (hasTone(tones, 4))
        return ChordQuality::Major;
    if (hasTone(tones, 3))
        return hasTone(tones, 6) && !hasTone(tones, 7) ? ChordQuality::Diminished
                                                       : ChordQuality::Minor;
    return ChordQuality::Major;
}

std::span<const ChordKind> chordKinds()
{
    return kinds;
}

const ChordKind *kindOf(ChordTones tones)
{
    // A linear scan for an exact match of all twelve bits. The first kind in table order wins.
    for (const ChordKind &kind : kinds) {
        if (kind.tones == tones)
            return &kind;
    }
    return nullptr;
}

// The longest matching head is taken and its remainder read as modifiers. No shorter head is tried
// if that remainder fails. With no head, the whole suffix modifies Major, so "(#9)" drops 2 and
// adds 3, giving {0,3,4,7}.
std::optional<ChordTones> suffixTones(std::string_view suffix, NoteNaming rootNaming)
{
    if (suffix.empty())
        return Major;
    const Head *head = headIndex().longest(suffix, rootNaming);
    if (!head)
        return readModifiers(suffix, Major);
    return readModifiers(suffix.substr(head->spelling.size()), head->tones);
}

bool isChordSuffix(std::string_view text)
{
    // Uses the default English naming, so spellings that begin with "mi" are accepted here.
    return suffixTones(text).has_value();
}

std::optional<ChordToken> parseChordToken(std::string_view text, NoteReading reading)
{
    // Italian names are tried first. "Faug" reads root Fa with suffix "ug", which fails. The retry
    // with English names only then reads F with "aug".
    if (std::optional<ChordToken> chord = readChord(text, reading, true))
        return chord;
    // "Faug", "Fadd9": an English F or D whose suffix starts like the rest of "Fa" or "Do".
    if (!text.empty() && (text[0] == 'F' || text[0] == 'D'))
        return readChord(text, reading, false);
    return std::nullopt;
}

namespace {

// The four tables below are indexed by pitch class 0 to 11.
constexpr std::array<std::string_view, 12> italianSharps = {
    "Do", "Do#", "Re", "Re#", "Mi", "Fa", "Fa#", "Sol", "Sol#", "La", "La#", "Si"};
constexpr std::array<std::string_view, 12> italianFlats = {
    "Do", "Reb", "Re", "Mib", "Mi", "Fa", "Solb", "Sol", "Lab", "La", "Sib", "Si"};
constexpr std::array<std::string_view, 12> englishSharps = {"C",  "C#", "D",  "D#", "E",  "F",
                                                            "F#", "G",  "G#", "A",  "A#", "B"};
constexpr std::array<std::string_view, 12> englishFlats = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                           "Gb", "G",  "Ab", "A",  "Bb", "B"};

} // namespace

std::string noteName(int pitch, bool flats, NoteNaming naming)
{
    // Reduces any int into 0 to 11. -1 becomes 11 and 14 becomes 2.
    const int p = ((pitch % 12) + 12) % 12;
    const auto &names = naming == NoteNaming::English ? (flats ? englishFlats : englishSharps)
                                                      : (flats ? italianFlats : italianSharps);
    return std::string(names[std::size_t(p)]);
}

std::string noteName(int pitch, bool flats, NoteNaming naming, NameCase nameCase)
{
    std::string name = noteName(pitch, flats, naming);
    // The sign stays as written: "SOLb", "sib".
    const std::size_t letters =
        name.size() - (name.size() > 1 && (name.back() == 'b' || name.back() == '#'));
    for (std::size_t i = 0; i < letters; ++i) {
        // Capitalised and Mixed leave the table's capitalised spelling unchanged.
        if (nameCase == NameCase::Lower)
            name[i] = lower(name[i]);
        else if (nameCase == NameCase::Upper)
            name[i] = upper(name[i]);
    }
    return name;
}

} // namespace melvora
