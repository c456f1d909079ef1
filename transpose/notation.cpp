// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/operations.h"

namespace melvora {

namespace {

// Button4Click. "C" comes last so the "D" of a new "Do" is never turned into "Re".
// clang-format off
constexpr Step englishToItalian[] = {
    {"A", "La"},
    {"  La", " La"},
    {"B", "Si"},
    {"  Si", " Si"},
    {"D", "Re"},
    {"  Re", " Re"},
    {"E", "Mi"},
    {"  Mi", " Mi"},
    {"F", "Fa"},
    {"  Fa", " Fa"},
    {"G", "Sol"},
    {"   Sol", " Sol"},
    {"C", "Do"},
    {"  Do", " Do"},
};
// clang-format on

// Button5Click: case forms first, then names after a blank keep their width, then the rest.
// clang-format off
constexpr Step italianToEnglish[] = {
    {"do", "Do"},
    {"re", "Re"},
    {"mi", "Mi"},
    {"fa", "Fa"},
    {"sol", "Sol"},
    {"la", "La"},
    // The step above split "Sol" before a suffix such as "aug" or "add9".
    {"SoLa", "Sola"},
    {"si", "Si"},
    {"DO", "Do"},
    {"RE", "Re"},
    {"MI", "Mi"},
    {"FA", "Fa"},
    {"SOL", "Sol"},
    {"LA", "La"},
    {"SI", "Si"},
    // "min" is a minor suffix, not the name Mi.
    {"Min", "min"},
    {" La", "  A"},
    {" Si", "  B"},
    {" Re", "  D"},
    {" Mi", "  E"},
    {" Fa", "  F"},
    {" Sol", "   G"},
    {" Do", "  C"},
    {"La", "A"},
    {"Si", "B"},
    {"Re", "D"},
    {"Mi", "E"},
    {"Fa", "F"},
    {"Sol", "G"},
    {"Do", "C"},
};
// clang-format on

} // namespace

Chain englishToItalianChain()
{
    return englishToItalian;
}

Chain italianToEnglishChain()
{
    return italianToEnglish;
}

} // namespace melvora
