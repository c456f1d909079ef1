#include "operations.h"

namespace {
constexpr Step steps[] = {
    {"", ""},
};
} // namespace

Chain semitoneDownChain()
{
    return steps;
}
