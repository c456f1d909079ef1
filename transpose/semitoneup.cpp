#include "operations.h"

namespace {
constexpr Step steps[] = {
    {"", ""},
};
} // namespace

Chain semitoneUpChain()
{
    return steps;
}
