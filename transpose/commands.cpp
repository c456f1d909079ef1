/*
 * Moves a sheet's chords by running one semitone pass per step, wraps English-letter sheets in
 * conversions to Italian names and back, and turns a step-selector label into its semitone count.
 */
#include "commands.h"

void semitoneSteps(Lines &sheet, Direction direction, int n)
{
    const ChordOperation op =
        direction == Direction::Up ? ChordOperation::SemitoneUp : ChordOperation::SemitoneDown;
    for (int i = 0; i < n; ++i)
        runPass(sheet, op);
}

void englishRoute(Lines &sheet, Direction direction, int n)
{
    runPass(sheet, ChordOperation::EnglishToItalian);
    semitoneSteps(sheet, direction, n);
    runPass(sheet, ChordOperation::ItalianToEnglish);
}

std::optional<int> stepSelectorCount(std::string_view item)
{
    // counts[i] belongs to StepSelectorItems[i]: "2 toni" is 4 semitones, "2 semitoni" is 2.
    static constexpr int counts[] = {4, 6, 8, 10, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (std::size_t i = 0; i < std::size(StepSelectorItems); ++i) {
        if (StepSelectorItems[i] == item)
            return counts[i];
    }
    return std::nullopt;
}
