// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/utf8.h"
#include "transpose/chain.h"
#include "transpose/chordline.h"
#include "transpose/operations.h"
#include "transpose/replaceall.h"
#include "transpose/tabs.h"

#include <cctype>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

namespace testsupport {

// A chord line the plain way, for the engine to be held against: every step of each chain on one
// chord at a time through the plain primitive, then the pieces set down left to right, each on
// the column it started on or one blank after what came before.
inline std::string referenceRename(std::string chord, std::span<const ChordOperation> passes)
{
    for (const ChordOperation op : passes) {
        chord += " YY";
        for (const Step &step : chainFor(op))
            chord = ReplaceAll(chord, step.pattern, step.replacement);
        chord = ReplaceAll(ReplaceAll(chord, " YY", ""), "YY", " ");
        chord.erase(chord.find_last_not_of(' ') + 1);
    }
    return chord;
}

inline std::string referenceChordLine(std::string line, std::span<const ChordOperation> passes)
{
    // The semitone chains read Italian names: English chords go into Italian and back.
    const std::vector<ChordOperation> english = englishChordPasses(passes);
    const std::string written = line;
    expandTabs(line);
    std::vector<LineToken> tokens;
    const LineShape shape = scanLine(line, tokens);
    // A line that is no chord line stays as written.
    if (shape != LineShape::Chord && shape != LineShape::Ambiguous)
        return written;
    const bool utf8 = isValidUtf8(line);
    const auto columns = [&utf8](std::string_view text) {
        std::size_t n = 0;
        for (const char c : text)
            n += !utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    std::string out;
    std::size_t column = 0;
    std::size_t was = 0, wasColumn = 0; // the line's columns up to byte `was`
    for (const LineToken &token : tokens) {
        wasColumn += columns(std::string_view(line).substr(was, token.begin - was));
        was = token.begin;
        std::string piece = line.substr(token.begin, token.end - token.begin);
        if (token.role == LineToken::Role::Chord) {
            std::string chord = line.substr(token.chordBegin, token.chordEnd - token.chordBegin);
            // A chord in small letters goes through the chains as its capital.
            const bool lower = token.lowerMinor || token.lowerCase;
            if (lower)
                chord[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(chord[0])));
            const std::span<const ChordOperation> its =
                token.english && !english.empty() ? std::span<const ChordOperation>(english)
                                                  : passes;
            chord = checkedName(chord, referenceRename(chord, its), its);
            if (token.lowerMinor)
                lowerMinorName(chord);
            else if (token.lowerCase)
                lowerRootName(chord);
            piece = line.substr(token.begin, token.chordBegin - token.begin) + chord +
                    line.substr(token.chordEnd, token.end - token.chordEnd);
        }
        if (piece.empty())
            continue;
        std::size_t at = wasColumn;
        if (!out.empty())
            at = token.joined ? column : std::max(at, column + 1);
        out += std::string(at - column, ' ') + piece;
        column = at + columns(piece);
    }
    if (!line.empty() && line.back() == ' ' && column < columns(line))
        out += std::string(columns(line) - column, ' ');
    return out;
}

} // namespace testsupport

} // namespace melvora
