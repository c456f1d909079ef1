// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/operations.h"
#include "transpose/semitonesteps.h"

namespace melvora {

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
// clang-format off
constexpr std::array<Step, 200> suffixSteps{{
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

    // Suffixes that sheets write beyond the eleven above, in both encodings where they differ.
    {"Lasus", "Sol#susx"}, {"Solsus", "Fa#sus"}, {"Misus", "Re#sus"}, {"Fasus", "Misus"},
    {"Resus", "Do#sus"},   {"Sisus", "La#sus"},  {"Dosus", "Sisus"},  {"Sol#susx", "Sol#sus"},

    {"Laadd", "Sol#addx"}, {"Soladd", "Fa#add"}, {"Miadd", "Re#add"}, {"Faadd", "Miadd"},
    {"Readd", "Do#add"},   {"Siadd", "La#add"},  {"Doadd", "Siadd"},  {"Sol#addx", "Sol#add"},

    {"Laaug", "Sol#augx"}, {"Solaug", "Fa#aug"}, {"Miaug", "Re#aug"}, {"Faaug", "Miaug"},
    {"Reaug", "Do#aug"},   {"Siaug", "La#aug"},  {"Doaug", "Siaug"},  {"Sol#augx", "Sol#aug"},

    {"LaM", "Sol#Mx"}, {"SolM", "Fa#M"}, {"MiM", "Re#M"}, {"FaM", "MiM"},
    {"ReM", "Do#M"},   {"SiM", "La#M"},  {"DoM", "SiM"},  {"Sol#Mx", "Sol#M"},

    {"La2", "Sol#2x"}, {"Sol2", "Fa#2"}, {"Mi2", "Re#2"}, {"Fa2", "Mi2"},
    {"Re2", "Do#2"},   {"Si2", "La#2"},  {"Do2", "Si2"},  {"Sol#2x", "Sol#2"},

    {"La5", "Sol#5x"}, {"Sol5", "Fa#5"}, {"Mi5", "Re#5"}, {"Fa5", "Mi5"},
    {"Re5", "Do#5"},   {"Si5", "La#5"},  {"Do5", "Si5"},  {"Sol#5x", "Sol#5"},

    {"La(", "Sol#(x"}, {"Sol(", "Fa#("}, {"Mi(", "Re#("}, {"Fa(", "Mi("},
    {"Re(", "Do#("},   {"Si(", "La#("},  {"Do(", "Si("},  {"Sol#(x", "Sol#("},

    {"La)", "Sol#)x"}, {"Sol)", "Fa#)"}, {"Mi)", "Re#)"}, {"Fa)", "Mi)"},
    {"Re)", "Do#)"},   {"Si)", "La#)"},  {"Do)", "Si)"},  {"Sol#)x", "Sol#)"},

    {"La|", "Sol#|x"}, {"Sol|", "Fa#|"}, {"Mi|", "Re#|"}, {"Fa|", "Mi|"},
    {"Re|", "Do#|"},   {"Si|", "La#|"},  {"Do|", "Si|"},  {"Sol#|x", "Sol#|"},

    // "°" in UTF-8, then in cp1252; "ø" likewise; "Δ" has no cp1252 form.
    {"La\xC2\xB0", "Sol#\xC2\xB0x"}, {"Sol\xC2\xB0", "Fa#\xC2\xB0"},
    {"Mi\xC2\xB0", "Re#\xC2\xB0"},   {"Fa\xC2\xB0", "Mi\xC2\xB0"},
    {"Re\xC2\xB0", "Do#\xC2\xB0"},   {"Si\xC2\xB0", "La#\xC2\xB0"},
    {"Do\xC2\xB0", "Si\xC2\xB0"},    {"Sol#\xC2\xB0x", "Sol#\xC2\xB0"},

    {"La\xB0", "Sol#\xB0x"}, {"Sol\xB0", "Fa#\xB0"},
    {"Mi\xB0", "Re#\xB0"},   {"Fa\xB0", "Mi\xB0"},
    {"Re\xB0", "Do#\xB0"},   {"Si\xB0", "La#\xB0"},
    {"Do\xB0", "Si\xB0"},    {"Sol#\xB0x", "Sol#\xB0"},

    {"La\xC3\xB8", "Sol#\xC3\xB8x"}, {"Sol\xC3\xB8", "Fa#\xC3\xB8"},
    {"Mi\xC3\xB8", "Re#\xC3\xB8"},   {"Fa\xC3\xB8", "Mi\xC3\xB8"},
    {"Re\xC3\xB8", "Do#\xC3\xB8"},   {"Si\xC3\xB8", "La#\xC3\xB8"},
    {"Do\xC3\xB8", "Si\xC3\xB8"},    {"Sol#\xC3\xB8x", "Sol#\xC3\xB8"},

    {"La\xF8", "Sol#\xF8x"}, {"Sol\xF8", "Fa#\xF8"},
    {"Mi\xF8", "Re#\xF8"},   {"Fa\xF8", "Mi\xF8"},
    {"Re\xF8", "Do#\xF8"},   {"Si\xF8", "La#\xF8"},
    {"Do\xF8", "Si\xF8"},    {"Sol#\xF8x", "Sol#\xF8"},

    {"La\xCE\x94", "Sol#\xCE\x94x"}, {"Sol\xCE\x94", "Fa#\xCE\x94"},
    {"Mi\xCE\x94", "Re#\xCE\x94"},   {"Fa\xCE\x94", "Mi\xCE\x94"},
    {"Re\xCE\x94", "Do#\xCE\x94"},   {"Si\xCE\x94", "La#\xCE\x94"},
    {"Do\xCE\x94", "Si\xCE\x94"},    {"Sol#\xCE\x94x", "Sol#\xCE\x94"},
}};
// clang-format on

// Spellings on white keys, moved after every other step so nothing lowers them twice; before a
// blank they keep the chord's width.
constexpr std::array<Step, 6> rareSpellingSteps{{
    {"Dob", "La#"},
    {"Fab", "Re#"},
    {"Mi# ", "Mi  "},
    {"Mi#", "Mi"},
    {"Si# ", "Si  "},
    {"Si#", "Si"},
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

constexpr auto steps = joinSteps(NoteNameCaseSteps, MinorSuffixSteps, FlatAsSharpSteps, lowerSteps,
                                 suffixSteps, rareSpellingSteps, placeholderSteps, SeparationSteps);
static_assert(steps.size() == 265);
} // namespace

Chain semitoneDownChain()
{
    return steps;
}

} // namespace melvora
