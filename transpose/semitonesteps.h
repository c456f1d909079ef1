// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "transpose/chain.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace melvora {

// One chain from its parts, in order, at compile time.
template <std::size_t... N> constexpr auto joinSteps(const std::array<Step, N> &...parts)
{
    std::array<Step, (N + ...)> all{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), all.begin() + at), at += N), ...);
    return all;
}

// The semitone chains share these steps literally; only the shift between them differs.

// Every later pattern is case-sensitive and written capitalised.
inline constexpr std::array<Step, 23> NoteNameCaseSteps{{
    {"do", "Do"},   {"re", "Re"},   {"mi", "Mi"},   {"fa", "Fa"}, {"sol", "Sol"}, {"la", "La"},
    {"si", "Si"},   {"dO", "Do"},   {"rE", "Re"},   {"mI", "Mi"}, {"fA", "Fa"},   {"sOL", "Sol"},
    {"SOl", "Sol"}, {"SoL", "Sol"}, {"lA", "La"},   {"sI", "Si"}, {"DO", "Do"},   {"RE", "Re"},
    {"MI", "Mi"},   {"FA", "Fa"},   {"SOL", "Sol"}, {"LA", "La"}, {"SI", "Si"},
}};

// The case steps turn the "mi" of "min" into a name; give the minor suffix back.
inline constexpr std::array<Step, 1> MinorSuffixSteps{{
    {"Min", "min"},
}};

// Flats go on as sharps so the shift raises or lowers them; the upper-case rows never match.
inline constexpr std::array<Step, 10> FlatAsSharpSteps{{
    {"Reb", "Do#"},
    {"REb", "Do#"},
    {"Mib", "Re#"},
    {"MIb", "Re#"},
    {"Solb", "Fa#"},
    {"SOLb", "Fa#"},
    {"Lab", "Sol#"},
    {"LAb", "Sol#"},
    {"Sib", "La#"},
    {"SIb", "La#"},
}};

// A sharp may have taken the only blank between two chords.
inline constexpr std::array<Step, 7> SeparationSteps{{
    {"#Do", "# Do"},
    {"#Re", "# Re"},
    {"#Mi", "# Mi"},
    {"#Fa", "# Fa"},
    {"#Sol", "# Sol"},
    {"#La", "# La"},
    {"#Si", "# Si"},
}};

} // namespace melvora
