#include "operations.h"

namespace {
constexpr Step minorToDash[] = {
    {"", ""},
};
constexpr Step dashToMinor[] = {
    {"", ""},
};
constexpr Step flatToSharp[] = {
    {"", ""},
};
constexpr Step sharpToFlat[] = {
    {"", ""},
};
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
