// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/legend.h"

#include "transpose/chordline.h"

#include <algorithm>

namespace melvora {

namespace {

// The installed fingering source; it stays null until setFingeringSource is called, and
// legendFingering gives nothing while it is null.
FingeringSource fingeringSource = nullptr;

// The pitch of each open string, with 0 for C, indexed the way Frets are; soundsChord adds a
// string's fret to it.
constexpr std::array<int, 6> openStrings = {4, 9, 2, 7, 11, 4}; // E A D G B E, low E first

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// How a legend writes its fingering: "x32010", "(0-2-2-1-0-0)".
struct FingeringForm {
    std::string_view open, close;
    char separator = 0; // 0: one character a string
    char mute = 'x';
};

// This always returns a form, so callers may dereference the result. Brackets are recorded only
// when both ends carry them. The first '-', '.' or ',' becomes the separator, and the mute sign
// keeps the case it was written in.
std::optional<FingeringForm> formOf(std::string_view text)
{
    FingeringForm form;
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        form.open = "(";
        form.close = ")";
    }
    for (const char c : text) {
        if (c == '-' || c == '.' || c == ',') {
            form.separator = c;
            break;
        }
    }
    const auto mute =
        std::find_if(text.begin(), text.end(), [](char c) { return c == 'x' || c == 'X'; });
    if (mute != text.end())
        form.mute = *mute;
    return form;
}

} // namespace

void setFingeringSource(FingeringSource source)
{
    fingeringSource = source;
}

std::optional<Frets> readFingering(std::string_view text)
{
    // The brackets are stripped first, so "(0-2-2-1-0-0)" is read as "0-2-2-1-0-0".
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        text = text.substr(1, text.size() - 2);
    const std::optional<FingeringForm> form = formOf(text);
    Frets frets{};
    std::size_t strings = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // A seventh string fails here, before anything is written past the array.
        if (strings == frets.size())
            return std::nullopt;
        const char c = text[i];
        if (c == 'x' || c == 'X') {
            frets[strings++] = -1;
            ++i;
        } else if (isDigit(c)) {
            int fret = c - '0';
            ++i;
            // Apart, a fret may take two digits; together each digit is one string.
            if (form->separator != 0 && i < text.size() && isDigit(text[i]))
                fret = fret * 10 + (text[i++] - '0');
            // In "x-10-12-12-11-10", "10" is one fret; in "x32010", each digit is its own string:
            // 3, 2, 0, 1, 0.
            frets[strings++] = static_cast<std::int8_t>(fret);
        } else {
            return std::nullopt;
        }
        // Between strings only the separator is allowed, so "0--2" fails on the second '-'.
        if (form->separator != 0 && i < text.size()) {
            if (text[i] != form->separator)
                return std::nullopt;
            ++i;
        }
    }
    // Fewer than six strings also fails, as with "x3201".
    if (strings != frets.size())
        return std::nullopt;
    return frets;
}

std::optional<std::string> legendFingering(std::string_view chordName, std::string_view written)
{
    // The written text must itself read as a fingering, so that its form describes a real one.
    if (!fingeringSource || !readFingering(written))
        return std::nullopt;
    const std::optional<FingeringForm> form = formOf(written);
    // The first fingering the form can hold wins, in the order the source gives.
    for (const Frets &frets : fingeringSource(chordName)) {
        // One character a string holds no fret above the ninth.
        if (form->separator == 0 &&
            std::any_of(frets.begin(), frets.end(), [](std::int8_t f) { return f > 9; }))
            continue;
        std::string text(form->open);
        for (std::size_t s = 0; s < frets.size(); ++s) {
            if (s > 0 && form->separator != 0)
                text += form->separator;
            // With no separator, each fret here has one digit, because of the skip above.
            text += frets[s] < 0 ? std::string(1, form->mute) : std::to_string(frets[s]);
        }
        text += form->close;
        return text;
    }
    return std::nullopt;
}

bool soundsChord(const Frets &frets, const ChordToken &chord)
{
    const int root = chord.root.pitch();
    bool any = false;
    for (std::size_t s = 0; s < frets.size(); ++s) {
        if (frets[s] < 0)
            continue;
        any = true;
        // For a C chord (root 0), the A string at fret 3 gives (9+3)%12 = 0, which is the root.
        // Any sounded string that is neither a chord tone nor the bass fails the chord.
        const int pitch = (openStrings[s] + frets[s]) % 12;
        if (!hasTone(chord.tones, (pitch - root + 12) % 12) &&
            !(chord.bass && chord.bass->pitch() == pitch))
            return false;
    }
    // A fingering with every string muted sounds no chord.
    return any;
}

std::string_view staleLegend(std::string_view line)
{
    // Only a line with a fingering on it can hold a legend.
    if (std::none_of(line.begin(), line.end(), isDigit))
        return {};
    // The token buffer is reused on each thread, so repeated calls keep its storage.
    thread_local std::vector<LineToken> tokens;
    if (scanLine(line, tokens) != LineShape::Chord)
        return {};
    // Each fingering token is paired with the token just before it, which must be a chord.
    for (std::size_t k = 1; k < tokens.size(); ++k) {
        const LineToken &chordToken = tokens[k - 1];
        const LineToken &fingering = tokens[k];
        if (!fingering.fingering || chordToken.role != LineToken::Role::Chord)
            continue;
        const std::optional<ChordToken> chord = parseChordToken(
            line.substr(chordToken.chordBegin, chordToken.chordEnd - chordToken.chordBegin),
            {.lowerEnglish = chordToken.lowerCase || chordToken.lowerMinor});
        const std::optional<Frets> frets =
            readFingering(line.substr(fingering.begin, fingering.end - fingering.begin));
        if (chord && frets && !soundsChord(*frets, *chord))
            return line.substr(chordToken.begin, fingering.end - chordToken.begin);
    }
    return {};
}

} // namespace melvora
