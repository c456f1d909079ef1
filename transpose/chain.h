// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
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

// One chain over many lines: what each chord of a line came out as is remembered, so a sheet that
// repeats its chords runs the chain once per chord, not once per line. Same result as runChain.
class ChainRunner {
public:
    // The chain must outlive the runner.
    explicit ChainRunner(Chain chain);
    ~ChainRunner();
    ChainRunner(const ChainRunner &) = delete;
    ChainRunner &operator=(const ChainRunner &) = delete;

    void run(std::string &line);

    // Pieces remembered now; never more than MemoLimit, whatever the lines.
    std::size_t remembered() const;
    static constexpr std::size_t MemoLimit = 4096;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

void runChain(std::string &line, Chain chain);

} // namespace melvora
