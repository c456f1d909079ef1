#pragma once

#include "operations.h"
#include "sheet.h"

#include <optional>
#include <string_view>

enum class Direction { Up, Down };

// n complete semitone passes in a row ("+ 1 TONO" is two of them).
void semitoneSteps(Lines &sheet, Direction direction, int n);

// Sheets in English letters: "ING --> ITA", n semitone passes, "ITA --> ING".
void englishRoute(Lines &sheet, Direction direction, int n);

// The step selector's items and the semitone count each stands for; exact match only.
std::optional<int> stepSelectorCount(std::string_view item);

inline constexpr std::string_view StepSelectorItems[] = {
    "2 toni",     "3 toni",     "4 toni",      "5 toni",     "2 semitoni",
    "3 semitoni", "4 semitoni", "5 semitoni",  "6 semitoni", "7 semitoni",
    "8 semitoni", "9 semitoni", "10 semitoni",
};
