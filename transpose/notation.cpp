#include "operations.h"

namespace {
constexpr Step englishToItalian[] = {
    {"", ""},
};
constexpr Step italianToEnglish[] = {
    {"", ""},
};
} // namespace

Chain englishToItalianChain()
{
    return englishToItalian;
}

Chain italianToEnglishChain()
{
    return italianToEnglish;
}
