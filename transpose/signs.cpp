// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/operations.h"

namespace melvora {

namespace {

constexpr Step minorToDash[] = {{"m", "-"}};
constexpr Step dashToMinor[] = {{"-", "m"}};

// Italian before English: "LAb" holds "Ab" and must become "SOL#", not "LG#".
// Cb, Fb, B# and E# are white keys: a sharp/flat swap would change the chord, so they stay.
// clang-format off
constexpr Step flatToSharp[] = {
    {"Sib", "La#"},
    {"SIb", "LA#"},
    {"sib", "la#"},
    {"Lab", "Sol#"},
    {"LAb", "SOL#"},
    {"lab", "sol#"},
    {"Solb", "Fa#"},
    {"SOLb", "FA#"},
    {"solb", "fa#"},
    {"Mib", "Re#"},
    {"MIb", "RE#"},
    {"mib", "re#"},
    {"Reb", "Do#"},
    {"REb", "DO#"},
    {"reb", "do#"},
    {"Ab", "G#"},
    {"Bb", "A#"},
    {"Db", "C#"},
    {"Eb", "D#"},
    {"Gb", "F#"},
};
// clang-format on

// clang-format off
constexpr Step sharpToFlat[] = {
    {"La#", "Sib"},
    {"LA#", "SIb"},
    {"la#", "sib"},
    {"Do#", "Reb"},
    {"DO#", "REb"},
    {"do#", "reb"},
    {"Re#", "Mib"},
    {"RE#", "MIb"},
    {"re#", "mib"},
    {"Fa#", "Solb"},
    {"FA#", "SOLb"},
    {"fa#", "solb"},
    {"Sol#", "Lab"},
    {"SOL#", "LAb"},
    {"sol#", "lab"},
    {"A#", "Bb"},
    {"C#", "Db"},
    {"D#", "Eb"},
    {"F#", "Gb"},
    {"G#", "Ab"},
};
// clang-format on

} // namespace

Chain minorToDashChain()
{
    return minorToDash;
}

Chain dashToMinorChain()
{
    return dashToMinor;
}

Chain flatToSharpChain()
{
    return flatToSharp;
}

Chain sharpToFlatChain()
{
    return sharpToFlat;
}

} // namespace melvora
