// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"

#include <cstddef>
#include <random>
#include <string>

namespace melvora {

// Chord/lyric pairs as parish books write them: accidentals, minors, sevenths, slashes, gaps.
inline Lines generateSheet(std::size_t pairs, unsigned seed = 1)
{
    static const char *const roots[] = {"Do",  "Re",  "Mi",  "Fa",   "Sol", "La",  "Si",
                                        "Do#", "Mib", "Fa#", "Sol#", "Sib", "Lab", "Reb"};
    static const char *const suffixes[] = {"",     "",   "",     "m",   "m", "-",  "7",  "m7",
                                           "maj7", "7+", "sus4", "dim", "9", "m6", "7/", "/"};
    static const char *const basses[] = {"Mi", "Fa#", "Sol", "Si", "Do", "Re"};
    static const char *const words[] = {
        "Signore", "pietà", "di",    "noi",     "Alleluia", "gloria", "a",     "Dio",  "nell'",
        "alto",    "dei",   "cieli", "e",       "pace",     "in",     "terra", "agli", "uomini",
        "amati",   "Santo", "il",    "Signore", "la",       "tua",    "luce"};
    std::mt19937 random(seed);
    auto pick = [&random](const auto &table) { return table[random() % std::size(table)]; };
    Lines sheet;
    sheet.reserve(2 * pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        std::string chords;
        const int count = 1 + static_cast<int>(random() % 5);
        for (int c = 0; c < count; ++c) {
            if (c > 0)
                chords.append(2 + random() % 7, ' ');
            chords += pick(roots);
            std::string suffix = pick(suffixes);
            if (suffix.ends_with('/')) {
                suffix.pop_back();
                suffix += '/';
                suffix += pick(basses);
            }
            chords += suffix;
        }
        sheet.push_back(std::move(chords));
        std::string lyric;
        while (lyric.size() < 28 + random() % 16) {
            if (!lyric.empty())
                lyric += ' ';
            lyric += pick(words);
        }
        sheet.push_back(std::move(lyric));
    }
    return sheet;
}

} // namespace melvora
