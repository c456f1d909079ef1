#include "operations.h"
#include "semitonesteps.h"

namespace {
// Button6Click: the same frame as semitone up, with the shift and the group order mirrored.

// Each sharp is lowered before a natural turns into it, or a natural would fall a whole tone.
constexpr std::array<Step, 12> lowerSteps{{
    {"La#", "Laxx"},
    {"Sol#", "Solxx"},
    {"La ", "Sol#"},
    {"Fa#", "Faxx"},
    {"Sol ", "Fa#"},
    {"Fa ", "Mixx"},
    {"Re#", "Rexx"},
    {"Mi ", "Re#"},
    {"Do#", "Doxx"},
    {"Re ", "Do#"},
    {"Do ", "Sixx"},
    {"Si ", "La#"},
}};

// A natural note before a chord suffix; the "x" keeps a lowered La from matching again.
constexpr std::array<Step, 88> suffixSteps{{
    {"Ladim", "Sol#dimx"}, {"Soldim", "Fa#dim"}, {"Midim", "Re#dim"}, {"Fadim", "Midim"},
    {"Redim", "Do#dim"},   {"Sidim", "La#dim"},  {"Dodim", "Sidim"},  {"Sol#dimx", "Sol#dim"},

    {"Lam", "Sol#mx"},     {"Solm", "Fa#m"},     {"Mim", "Re#m"},     {"Fam", "Mim"},
    {"Rem", "Do#m"},       {"Sim", "La#m"},      {"Dom", "Sim"},      {"Sol#mx", "Sol#m"},

    {"La-", "Sol#mx"},     {"Sol-", "Fa#m"},     {"Mi-", "Re#m"},     {"Fa-", "Mim"},
    {"Re-", "Do#m"},       {"Si-", "La#m"},      {"Do-", "Sim"},      {"Sol#mx", "Sol#m"},

    {"La7", "Sol#7x"},     {"Sol7", "Fa#7"},     {"Mi7", "Re#7"},     {"Fa7", "Mi7"},
    {"Re7", "Do#7"},       {"Si7", "La#7"},      {"Do7", "Si7"},      {"Sol#7x", "Sol#7"},

    {"La4", "Sol#4x"},     {"Sol4", "Fa#4"},     {"Mi4", "Re#4"},     {"Fa4", "Mi4"},
    {"Re4", "Do#4"},       {"Si4", "La#4"},      {"Do4", "Si4"},      {"Sol#4x", "Sol#4"},

    {"La6", "Sol#6x"},     {"Sol6", "Fa#6"},     {"Mi6", "Re#6"},     {"Fa6", "Mi6"},
    {"Re6", "Do#6"},       {"Si6", "La#6"},      {"Do6", "Si6"},      {"Sol#6x", "Sol#6"},

    {"La9", "Sol#9x"},     {"Sol9", "Fa#9"},     {"Mi9", "Re#9"},     {"Fa9", "Mi9"},
    {"Re9", "Do#9"},       {"Si9", "La#9"},      {"Do9", "Si9"},      {"Sol#9x", "Sol#9"},

    {"La11", "Sol#11x"},   {"Sol11", "Fa#11"},   {"Mi11", "Re#11"},   {"Fa11", "Mi11"},
    {"Re11", "Do#11"},     {"Si11", "La#11"},    {"Do11", "Si11"},    {"Sol#11x", "Sol#11"},

    {"La13", "Sol#13x"},   {"Sol13", "Fa#13"},   {"Mi13", "Re#13"},   {"Fa13", "Mi13"},
    {"Re13", "Do#13"},     {"Si13", "La#13"},    {"Do13", "Si13"},    {"Sol#13x", "Sol#13"},

    {"La+", "Sol#+x"},     {"Sol+", "Fa#+"},     {"Mi+", "Re#+"},     {"Fa+", "Mi+"},
    {"Re+", "Do#+"},       {"Si+", "La#+"},      {"Do+", "Si+"},      {"Sol#+x", "Sol#+"},

    {"La/", "Sol#/x"},     {"Sol/", "Fa#/"},     {"Mi/", "Re#/"},     {"Fa/", "Mi/"},
    {"Re/", "Do#/"},       {"Si/", "La#/"},      {"Do/", "Si/"},      {"Sol#/x", "Sol#/"},
}};

constexpr std::array<Step, 6> placeholderSteps{{
    // The placeholder guarded lowered notes until now; before a blank it keeps the chord's width.
    {"xx ", "  "},
    // A lowered Fa or Do took the only blank before a following chord: give it back (the pass
    // already does so at the end of the line).
    {"MixxYY", "MiYY"},
    {"SixxYY", "SiYY"},
    {"Mixx", "Mi "},
    {"Sixx", "Si "},
    {"xx", ""},
}};

constexpr auto steps = joinSteps(NoteNameCaseSteps, FlatAsSharpSteps, lowerSteps, suffixSteps,
                                 placeholderSteps, SeparationSteps);
static_assert(steps.size() == 146);
} // namespace

Chain semitoneDownChain()
{
    return steps;
}
