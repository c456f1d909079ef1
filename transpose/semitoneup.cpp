#include "operations.h"
#include "semitonesteps.h"

namespace {
// Button1Click: every literal and its position decide the result, odd ones included.

// Each sharp is raised before its natural gains one, or a natural would rise a whole tone.
constexpr std::array<Step, 12> raiseSteps{{
    {"La#", "Sixx"},
    {"La ", "La#"},
    {"Sol#", "Laxx"},
    {"Sol ", "Sol#"},
    {"Fa#", "Solxx"},
    {"Fa ", "Fa#"},
    {"Mi ", "Fa "},
    {"Re#", "Mixx"},
    {"Re ", "Re#"},
    {"Do#", "Rexx"},
    {"Do ", "Do#"},
    {"Si ", "Do "},
}};

// A natural note before a chord suffix; the "x" on La# keeps it from matching the group's own
// La row again.
constexpr std::array<Step, 88> suffixSteps{{
    {"Ladim", "La#dimx"}, {"Soldim", "Sol#dim"}, {"Fadim", "Fa#dim"}, {"Midim", "Fadim"},
    {"Redim", "Re#dim"},  {"Dodim", "Do#dim"},   {"Sidim", "Dodim"},  {"La#dimx", "La#dim"},

    {"Lam", "La#mx"},     {"Solm", "Sol#m"},     {"Fam", "Fa#m"},     {"Mim", "Fam"},
    {"Rem", "Re#m"},      {"Dom", "Do#m"},       {"Sim", "Dom"},      {"La#mx", "La#m"},

    {"La-", "La#mx"},     {"Sol-", "Sol#m"},     {"Fa-", "Fa#m"},     {"Mi-", "Fam"},
    {"Re-", "Re#m"},      {"Do-", "Do#m"},       {"Si-", "Dom"},      {"La#mx", "La#m"},

    {"La7", "La#7x"},     {"Sol7", "Sol#7"},     {"Fa7", "Fa#7"},     {"Mi7", "Fa7"},
    {"Re7", "Re#7"},      {"Do7", "Do#7"},       {"Si7", "Do7"},      {"La#7x", "La#7"},

    {"La4", "La#4x"},     {"Sol4", "Sol#4"},     {"Fa4", "Fa#4"},     {"Mi4", "Fa4"},
    {"Re4", "Re#4"},      {"Do4", "Do#4"},       {"Si4", "Do4"},      {"La#4x", "La#4"},

    {"La6", "La#6x"},     {"Sol6", "Sol#6"},     {"Fa6", "Fa#6"},     {"Mi6", "Fa6"},
    {"Re6", "Re#6"},      {"Do6", "Do#6"},       {"Si6", "Do6"},      {"La#6x", "La#6"},

    {"La9", "La#9x"},     {"Sol9", "Sol#9"},     {"Fa9", "Fa#9"},     {"Mi9", "Fa9"},
    {"Re9", "Re#9"},      {"Do9", "Do#9"},       {"Si9", "Do9"},      {"La#9x", "La#9"},

    {"La11", "La#11x"},   {"Sol11", "Sol#11"},   {"Fa11", "Fa#11"},   {"Mi11", "Fa11"},
    {"Re11", "Re#11"},    {"Do11", "Do#11"},     {"Si11", "Do11"},    {"La#11x", "La#11"},

    {"La13", "La#13x"},   {"Sol13", "Sol#13"},   {"Fa13", "Fa#13"},   {"Mi13", "Fa13"},
    {"Re13", "Re#13"},    {"Do13", "Do#13"},     {"Si13", "Do13"},    {"La#13x", "La#13"},

    {"La+", "La#+x"},     {"Sol+", "Sol#+"},     {"Fa+", "Fa#+"},     {"Mi+", "Fa+"},
    {"Re+", "Re#+"},      {"Do+", "Do#+"},       {"Si+", "Do+"},      {"La#+x", "La#+"},

    {"La/", "La#/x"},     {"Sol/", "Sol#/"},     {"Fa/", "Fa#/"},     {"Mi/", "Fa/"},
    {"Re/", "Re#/"},      {"Do/", "Do#/"},       {"Si/", "Do/"},      {"La#/x", "La#/"},
}};

// The placeholder guarded raised sharps until now; before a blank it keeps the chord's width.
constexpr std::array<Step, 2> placeholderSteps{{
    {"xx ", "  "},
    {"xx", ""},
}};

constexpr auto steps = joinSteps(NoteNameCaseSteps, FlatAsSharpSteps, raiseSteps, suffixSteps,
                                 placeholderSteps, SeparationSteps);
static_assert(steps.size() == 142);
} // namespace

Chain semitoneUpChain()
{
    return steps;
}
