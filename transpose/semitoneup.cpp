// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/operations.h"
#include "transpose/semitonesteps.h"

namespace melvora {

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
// clang-format off
constexpr std::array<Step, 200> suffixSteps{{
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

    // Suffixes that sheets write beyond the eleven above, in both encodings where they differ.
    {"Lasus", "La#susx"}, {"Solsus", "Sol#sus"}, {"Fasus", "Fa#sus"}, {"Misus", "Fasus"},
    {"Resus", "Re#sus"},  {"Dosus", "Do#sus"},   {"Sisus", "Dosus"},  {"La#susx", "La#sus"},

    {"Laadd", "La#addx"}, {"Soladd", "Sol#add"}, {"Faadd", "Fa#add"}, {"Miadd", "Faadd"},
    {"Readd", "Re#add"},  {"Doadd", "Do#add"},   {"Siadd", "Doadd"},  {"La#addx", "La#add"},

    {"Laaug", "La#augx"}, {"Solaug", "Sol#aug"}, {"Faaug", "Fa#aug"}, {"Miaug", "Faaug"},
    {"Reaug", "Re#aug"},  {"Doaug", "Do#aug"},   {"Siaug", "Doaug"},  {"La#augx", "La#aug"},

    {"LaM", "La#Mx"}, {"SolM", "Sol#M"}, {"FaM", "Fa#M"}, {"MiM", "FaM"},
    {"ReM", "Re#M"},  {"DoM", "Do#M"},   {"SiM", "DoM"},  {"La#Mx", "La#M"},

    {"La2", "La#2x"}, {"Sol2", "Sol#2"}, {"Fa2", "Fa#2"}, {"Mi2", "Fa2"},
    {"Re2", "Re#2"},  {"Do2", "Do#2"},   {"Si2", "Do2"},  {"La#2x", "La#2"},

    {"La5", "La#5x"}, {"Sol5", "Sol#5"}, {"Fa5", "Fa#5"}, {"Mi5", "Fa5"},
    {"Re5", "Re#5"},  {"Do5", "Do#5"},   {"Si5", "Do5"},  {"La#5x", "La#5"},

    {"La(", "La#(x"}, {"Sol(", "Sol#("}, {"Fa(", "Fa#("}, {"Mi(", "Fa("},
    {"Re(", "Re#("},  {"Do(", "Do#("},   {"Si(", "Do("},  {"La#(x", "La#("},

    {"La)", "La#)x"}, {"Sol)", "Sol#)"}, {"Fa)", "Fa#)"}, {"Mi)", "Fa)"},
    {"Re)", "Re#)"},  {"Do)", "Do#)"},   {"Si)", "Do)"},  {"La#)x", "La#)"},

    {"La|", "La#|x"}, {"Sol|", "Sol#|"}, {"Fa|", "Fa#|"}, {"Mi|", "Fa|"},
    {"Re|", "Re#|"},  {"Do|", "Do#|"},   {"Si|", "Do|"},  {"La#|x", "La#|"},

    // "°" in UTF-8, then in cp1252; "ø" likewise; "Δ" has no cp1252 form.
    {"La\xC2\xB0", "La#\xC2\xB0x"}, {"Sol\xC2\xB0", "Sol#\xC2\xB0"},
    {"Fa\xC2\xB0", "Fa#\xC2\xB0"},  {"Mi\xC2\xB0", "Fa\xC2\xB0"},
    {"Re\xC2\xB0", "Re#\xC2\xB0"},  {"Do\xC2\xB0", "Do#\xC2\xB0"},
    {"Si\xC2\xB0", "Do\xC2\xB0"},   {"La#\xC2\xB0x", "La#\xC2\xB0"},

    {"La\xB0", "La#\xB0x"}, {"Sol\xB0", "Sol#\xB0"}, {"Fa\xB0", "Fa#\xB0"}, {"Mi\xB0", "Fa\xB0"},
    {"Re\xB0", "Re#\xB0"},  {"Do\xB0", "Do#\xB0"},   {"Si\xB0", "Do\xB0"},  {"La#\xB0x", "La#\xB0"},

    {"La\xC3\xB8", "La#\xC3\xB8x"}, {"Sol\xC3\xB8", "Sol#\xC3\xB8"},
    {"Fa\xC3\xB8", "Fa#\xC3\xB8"},  {"Mi\xC3\xB8", "Fa\xC3\xB8"},
    {"Re\xC3\xB8", "Re#\xC3\xB8"},  {"Do\xC3\xB8", "Do#\xC3\xB8"},
    {"Si\xC3\xB8", "Do\xC3\xB8"},   {"La#\xC3\xB8x", "La#\xC3\xB8"},

    {"La\xF8", "La#\xF8x"}, {"Sol\xF8", "Sol#\xF8"}, {"Fa\xF8", "Fa#\xF8"}, {"Mi\xF8", "Fa\xF8"},
    {"Re\xF8", "Re#\xF8"},  {"Do\xF8", "Do#\xF8"},   {"Si\xF8", "Do\xF8"},  {"La#\xF8x", "La#\xF8"},

    {"La\xCE\x94", "La#\xCE\x94x"}, {"Sol\xCE\x94", "Sol#\xCE\x94"},
    {"Fa\xCE\x94", "Fa#\xCE\x94"},  {"Mi\xCE\x94", "Fa\xCE\x94"},
    {"Re\xCE\x94", "Re#\xCE\x94"},  {"Do\xCE\x94", "Do#\xCE\x94"},
    {"Si\xCE\x94", "Do\xCE\x94"},   {"La#\xCE\x94x", "La#\xCE\x94"},
}};
// clang-format on

// Spellings on white keys, moved after every other step so nothing raises them twice; before a
// blank they keep the chord's width.
constexpr std::array<Step, 6> rareSpellingSteps{{
    {"Dob ", "Do  "},
    {"Dob", "Do"},
    {"Fab ", "Fa  "},
    {"Fab", "Fa"},
    {"Mi#", "Fa#"},
    {"Si#", "Do#"},
}};

// The placeholder guarded raised sharps until now; before a blank it keeps the chord's width.
constexpr std::array<Step, 2> placeholderSteps{{
    {"xx ", "  "},
    {"xx", ""},
}};

constexpr auto steps = joinSteps(NoteNameCaseSteps, MinorSuffixSteps, FlatAsSharpSteps, raiseSteps,
                                 suffixSteps, rareSpellingSteps, placeholderSteps, SeparationSteps);
static_assert(steps.size() == 261);
} // namespace

Chain semitoneUpChain()
{
    return steps;
}

} // namespace melvora
