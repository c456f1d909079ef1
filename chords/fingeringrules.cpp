// SPDX-License-Identifier: GPL-3.0-or-later
#include "chords/fingeringrules.h"

#include <algorithm>
#include <map>

namespace melvora {

namespace {

// The pitch class each open string sounds, indexed by string; stringPitch adds the fret and wraps
// at 12, so string 1 (A, 9) at fret 3 gives 0, DO.
constexpr std::array<int, 6> openStrings = {4, 9, 2, 7, 11, 4}; // E A D G B E, low E first
// The top of every search and the bound of the FretRange rule.
constexpr int highestFret = 15;

// Sharp and flat spellings map to the same pitch class. Because "SOL" is a prefix of "SOL#" and
// "SOLb", rootOf must take the longest match.
const std::map<std::string_view, int> &noteNames()
{
    static const std::map<std::string_view, int> notes = {
        {"DO", 0},  {"DO#", 1}, {"REb", 1},  {"RE", 2},   {"RE#", 3}, {"MIb", 3},
        {"MI", 4},  {"FA", 5},  {"FA#", 6},  {"SOLb", 6}, {"SOL", 7}, {"SOL#", 8},
        {"LAb", 8}, {"LA", 9},  {"LA#", 10}, {"SIb", 10}, {"SI", 11},
    };
    return notes;
}

// Text after the last "/" counts as a bass only when it is one of these names. Otherwise the slash
// stays in the suffix, as in "6/9" or "7/11".
const std::set<std::string_view> addedNotes = {"DO",   "REb", "RE",  "MIb", "MI",  "FA",
                                               "SOLb", "SOL", "LAb", "LA",  "SIb", "SI"};

// Semitones above the root of each suffix's degrees.
const std::map<std::string_view, std::vector<int>> &suffixDegrees()
{
    // Suffix lookup is exact and case-sensitive. For example, LA (9) with "m7" gives the pitch
    // classes {9, 0, 4, 7}.
    static const std::map<std::string_view, std::vector<int>> degrees = {
        {"", {0, 4, 7}},
        {"Maj", {0, 4, 7}},
        {"m", {0, 3, 7}},
        {"4", {0, 5, 7}},
        {"sus", {0, 5, 7}},
        {"sus4", {0, 5, 7}},
        {"sus2", {0, 2, 7}},
        {"add9", {0, 2, 4, 7}},
        {"madd9", {0, 2, 3, 7}},
        {"5", {0, 7}},
        {"5-", {0, 4, 6}},
        {"5+", {0, 4, 8}},
        {"aug", {0, 4, 8}},
        {"6", {0, 4, 7, 9}},
        {"6/9", {0, 2, 4, 7, 9}},
        {"7", {0, 4, 7, 10}},
        {"7/4", {0, 5, 7, 10}},
        {"7sus4", {0, 5, 7, 10}},
        {"7/5-", {0, 4, 6, 10}},
        {"7/5+", {0, 4, 8, 10}},
        {"7/6", {0, 4, 7, 9, 10}},
        {"7/11", {0, 4, 5, 7, 10}},
        {"7+", {0, 4, 7, 11}},
        {"maj7", {0, 4, 7, 11}},
        {"maj7/11", {0, 4, 6, 7, 11}},
        {"9", {0, 2, 4, 7, 10}},
        {"9(b5)", {0, 2, 4, 6, 10}},
        {"9-", {0, 1, 4, 7, 10}},
        {"9+", {0, 3, 4, 7, 10}},
        {"9/7+", {0, 2, 4, 7, 11}},
        {"maj9", {0, 2, 4, 7, 11}},
        {"11", {0, 2, 5, 7, 10}},
        {"11+", {0, 2, 4, 6, 7, 10}},
        {"11/SI9", {0, 1, 4, 5, 7, 10}},
        {"13", {0, 2, 5, 9, 10}},
        {"dim", {0, 3, 6, 9}},
        {"dim7", {0, 3, 6, 9}},
        {"m6", {0, 3, 7, 9}},
        {"m7", {0, 3, 7, 10}},
        {"m7+", {0, 3, 7, 11}},
        {"m7/5-", {0, 3, 6, 10}},
        {"m7/11", {0, 3, 5, 7, 10}},
        {"m7/SI9", {0, 1, 3, 7, 10}},
        {"m9", {0, 2, 3, 7, 10}},
        {"m11", {0, 2, 3, 5, 7, 10}},
        {"m13", {0, 2, 3, 7, 9, 10}},
    };
    return degrees;
}

// Counts the muted strings between the first and last sounding strings, so x 3 2 x 1 0 gives 1.
// With no string sounding it gives 0.
int mutedInside(const Frets &frets)
{
    const auto first = std::find_if(frets.begin(), frets.end(), [](int f) { return f >= 0; });
    const auto last = std::find_if(frets.rbegin(), frets.rend(), [](int f) { return f >= 0; });
    if (first == frets.end())
        return 0;
    // last.base() points one past the last sounding string, so the count covers both ends.
    return static_cast<int>(std::count(first, last.base(), std::int8_t{-1}));
}

// A depth-first walk from string 0 to 5. Each string tries muted, open, then the frets from
// max(base, 1) to base+maxStretch, capped at 15, skipping any fret whose note is not a chord tone.
// frets is shared scratch: each call overwrites its own string before recursing, so no reset is
// needed.
void search(const Chord &chord, int base, int maxStretch, Frets &frets, int string,
            std::vector<Frets> &found)
{
    if (string == 6) {
        const bool anyPressed =
            std::any_of(frets.begin(), frets.end(), [](int f) { return f > 0; });
        // Keeping only results whose lowest pressed fret equals base stops one fingering from
        // being found again under every base it fits. Base 0 means nothing is pressed.
        const bool atBase = base == 0 ? !anyPressed : placeKey(frets).first == base;
        if (atBase && brokenRules(chord, frets, maxStretch).empty())
            found.push_back(frets);
        return;
    }
    std::vector<int> choices = {-1, 0};
    // At base 0, top is 0, so the loop below adds no fret and only open or muted strings remain.
    const int top = base == 0 ? 0 : std::min(base + maxStretch, highestFret);
    for (int f = std::max(base, 1); f <= top; ++f)
        choices.push_back(f);
    for (int f : choices) {
        if (f >= 0 && !chord.tones.contains(stringPitch(string, f)))
            continue;
        frets[string] = static_cast<std::int8_t>(f);
        search(chord, base, maxStretch, frets, string + 1, found);
    }
}

} // namespace

// Returns the longest note name the text starts with, so "SIbm" gives "SIb" rather than "SI".
std::string_view rootOf(std::string_view name)
{
    std::string_view best;
    for (const auto &[root, pitch] : noteNames()) {
        if (name.starts_with(root) && root.size() > best.size())
            best = root;
    }
    return best;
}

// Worked example: "LAm7/SOL" gives root 9, bass 7 and suffix "m7". The tones are {9, 0, 4, 7}; the
// required notes drop the fifth (4) and re-add the bass. Any suffix missing from the table gives
// nullopt.
std::optional<Chord> parseChord(std::string_view name)
{
    const std::string_view root = rootOf(name);
    if (root.empty())
        return std::nullopt;
    Chord chord;
    chord.root = noteNames().at(root);
    std::string_view rest = name.substr(root.size());
    // The last slash is used, so "6/9" keeps its own slash when no note name follows it.
    if (const auto slash = rest.rfind('/');
        slash != std::string_view::npos && addedNotes.contains(rest.substr(slash + 1))) {
        chord.added = noteNames().at(rest.substr(slash + 1));
        rest = rest.substr(0, slash);
    }
    const auto degrees = suffixDegrees().find(rest);
    if (degrees == suffixDegrees().end())
        return std::nullopt;
    chord.suffix = std::string(rest);
    for (int d : degrees->second)
        chord.tones.insert((chord.root + d) % 12);
    chord.required = chord.tones;
    // A plain fifth may be left out, except where it is the whole point of a "5" chord.
    if (rest != "5")
        chord.required.erase((chord.root + 7) % 12);
    // Extended chords may leave the root to the bass player; an added ninth is no extension.
    if (!rest.starts_with("add") && !rest.starts_with("madd") &&
        (rest.find('9') != std::string_view::npos || rest.find("11") != std::string_view::npos ||
         rest.find("13") != std::string_view::npos))
        chord.required.erase(chord.root);
    // The bass is always allowed and required, even when it lies outside the suffix's tones.
    if (chord.added >= 0) {
        chord.tones.insert(chord.added);
        chord.required.insert(chord.added);
    }
    static const std::set<std::string_view> threeStrings = {"5", "5-", "5+", "dim", "aug"};
    // minStrings counts sounding strings, not distinct notes, so a "5" chord with two pitch
    // classes still needs three strings.
    chord.minStrings = threeStrings.contains(rest) ? 3 : 4;
    return chord;
}

// Only the degrees 0 to 11 that hasTone reports are used. A fifth that was never added makes its
// erase below do nothing.
Chord chordOfTones(int root, ChordTones tones, std::string suffix)
{
    Chord chord;
    chord.root = root;
    chord.suffix = std::move(suffix);
    for (int d = 0; d < 12; ++d) {
        if (hasTone(tones, d))
            chord.tones.insert((root + d) % 12);
    }
    chord.required = chord.tones;
    if (chord.tones.size() > 2)
        chord.required.erase((root + 7) % 12);
    if (chord.tones.size() >= 5)
        chord.required.erase(root);
    chord.minStrings = chord.tones.size() <= 3 ? 3 : 4;
    return chord;
}

// Only "13" changes. DO13 becomes tones {0, 2, 4, 7, 9, 10} with {4, 9, 10} required. The bass is
// re-added because the sets were cleared.
Chord soundingChord(const Chord &tableChord)
{
    Chord chord = tableChord;
    if (chord.suffix != "13")
        return chord;
    // Root, ninth, third, fifth, thirteenth and seventh; the eleventh would clash with the third.
    chord.tones.clear();
    for (int d : {0, 2, 4, 7, 9, 10})
        chord.tones.insert((chord.root + d) % 12);
    chord.required.clear();
    for (int d : {4, 9, 10})
        chord.required.insert((chord.root + d) % 12);
    if (chord.added >= 0) {
        chord.tones.insert(chord.added);
        chord.required.insert(chord.added);
    }
    return chord;
}

int soundingBass(const Chord &chord)
{
    return chord.added >= 0 ? chord.added : chord.root;
}

// A stretch of 4 is allowed here. A fingering with no sounding string never passes.
bool soundsAsWritten(const Chord &tableChord, const Frets &frets)
{
    const Chord chord = soundingChord(tableChord);
    const std::vector<int> notes = soundingNotes(frets);
    // A plain chord may ring another of its notes below the root, as the open DO 032010 does.
    if (notes.empty() || (chord.added >= 0 && notes.front() != chord.added))
        return false;
    return brokenRules(chord, frets, 4).empty();
}

std::string ruleName(Rule rule)
{
    switch (rule) {
    case Rule::FretRange:
        return "fret outside -1 to 15";
    case Rule::ForeignNote:
        return "sounds a note outside the chord";
    case Rule::MissingNote:
        return "leaves out a required note";
    case Rule::TooFewStrings:
        return "too few strings sound";
    case Rule::Stretch:
        return "pressed frets too far apart";
    case Rule::Fingers:
        return "needs more than four fingers";
    case Rule::MutedInside:
        return "more than one muted string between sounding strings";
    }
    // Reached only for a value outside the enum's named cases.
    return "?";
}

// Open strings do not count, so a shape with one pressed fret has stretch 0.
int stretch(const Frets &frets)
{
    const auto [low, high] = placeKey(frets);
    return high - low;
}

std::pair<int, int> placeKey(const Frets &frets)
{
    // 0 stands for "none yet", so the first pressed fret sets low and later ones can only lower
    // it. For x 3 2 0 1 0 the result is {1, 3}.
    int low = 0;
    int high = 0;
    for (int f : frets) {
        if (f > 0) {
            low = low == 0 ? f : std::min(low, f);
            high = std::max(high, f);
        }
    }
    return {low, high};
}

// For each pressed fret, counts runs of strings held at it. A run is broken only by an open string
// or a lower pressed fret: muted strings and higher frets lie over a barre. For the F barre 1 3 3
// 2 1 1, fret 1 gives one run, fret 2 one and fret 3 one, so 3 in all.
int fingerRuns(const Frets &frets)
{
    std::set<int> pressedFrets;
    for (int f : frets) {
        if (f > 0)
            pressedFrets.insert(f);
    }
    int runs = 0;
    for (int fret : pressedFrets) {
        bool inRun = false;
        for (int f : frets) {
            if (f == fret) {
                runs += inRun ? 0 : 1;
                inRun = true;
            } else if (f == 0 || (f > 0 && f < fret)) {
                inRun = false;
            }
        }
    }
    return runs;
}

std::vector<Rule> brokenRules(const Chord &chord, const Frets &frets, int maxStretch)
{
    std::vector<Rule> broken;
    // Returns at once, so a shape with an out-of-range fret reports FretRange alone.
    if (std::any_of(frets.begin(), frets.end(), [](int f) { return f < -1 || f > highestFret; })) {
        broken.push_back(Rule::FretRange);
        return broken;
    }
    const std::vector<int> notes = soundingNotes(frets);
    const std::set<int> present(notes.begin(), notes.end());
    // Both ranges are std::set and therefore sorted, as std::includes needs. present holds
    // distinct pitch classes, while notes keeps one entry per sounding string for the
    // TooFewStrings count.
    if (!std::includes(chord.tones.begin(), chord.tones.end(), present.begin(), present.end()))
        broken.push_back(Rule::ForeignNote);
    if (!std::includes(present.begin(), present.end(), chord.required.begin(),
                       chord.required.end()))
        broken.push_back(Rule::MissingNote);
    if (static_cast<int>(notes.size()) < chord.minStrings)
        broken.push_back(Rule::TooFewStrings);
    if (stretch(frets) > maxStretch)
        broken.push_back(Rule::Stretch);
    if (fingerRuns(frets) > 4)
        broken.push_back(Rule::Fingers);
    if (mutedInside(frets) > 1)
        broken.push_back(Rule::MutedInside);
    return broken;
}

// Results come out in ascending base order, and within a base in the search's order: string 0
// varies slowest, muted before open before higher frets.
std::vector<Frets> allFingerings(const Chord &chord, int maxStretch)
{
    std::vector<Frets> found;
    // The starting values never matter, since every string is written before a result is taken.
    Frets frets{};
    for (int base = 0; base <= highestFret; ++base)
        search(chord, base, maxStretch, frets, 0, found);
    return found;
}

// string must be 0 to 5, since it indexes openStrings.
int stringPitch(int string, int fret)
{
    return (openStrings[std::size_t(string)] + fret) % 12;
}

// Duplicates are kept, one per sounding string, with the lowest string first, so front() is the
// lowest string's note.
std::vector<int> soundingNotes(const Frets &frets)
{
    std::vector<int> notes;
    for (int s = 0; s < 6; ++s) {
        if (frets[s] >= 0)
            notes.push_back(stringPitch(s, frets[s]));
    }
    return notes;
}

// Muted strings print as -1, for example "-1 3 2 0 1 0".
std::string toString(const Frets &frets)
{
    std::string text;
    for (int f : frets)
        text += (text.empty() ? "" : " ") + std::to_string(f);
    return text;
}

} // namespace melvora
