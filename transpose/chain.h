// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace melvora {

struct Step {
    std::string_view pattern;
    std::string_view replacement;
};

// A chord operation is an ordered table of replacements; the order decides the result.
using Chain = std::span<const Step>;

void runChain(std::string &line, Chain chain);

} // namespace melvora
