#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// One guitar fingering of one chord. Frets run from the low E string to the high E string:
// -1 the string is not played, 0 it sounds open, 1 to 15 it is pressed at that fret.
struct TAgreement {
    std::string_view Name;
    std::array<std::int8_t, 6> Frets;
};

inline constexpr int AgreementCount = 2440;

// Every fingering, a name's fingerings from the lowest position on the neck upward.
extern const std::array<TAgreement, AgreementCount> AgreementTable;

// The names in order of first appearance.
std::vector<std::string_view> agreementNames();

// Index of the first record whose name is exactly name, or -1.
int findAgreement(std::string_view name);

// Index of the first record after index with exactly the same name, or -1.
int nextAgreement(int index);
