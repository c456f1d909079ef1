// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "transpose/chain.h"
#include "transpose/pass.h"
#include "transpose/tabs.h"
#include "text/lines.h"

#include <string>
#include <string_view>

namespace melvora {

// The chord-line pass as a good programmer writes it plainly, the fair measure for the engine:
// each step found and replaced in place, nothing built where the pattern is absent, lyric lines
// left where they are.
inline void plainReplaceAll(std::string &text, std::string_view pattern,
                            std::string_view replacement)
{
    if (pattern.empty())
        return;
    for (std::size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + replacement.size()))
        text.replace(at, pattern.size(), replacement);
}

inline void plainPass(Lines &sheet, Chain chain)
{
    for (std::size_t i = 0; i < sheet.size(); i += 2) {
        std::string &line = sheet[i];
        expandTabs(line);
        line += EndMarker;
        for (const Step &step : chain)
            plainReplaceAll(line, step.pattern, step.replacement);
        plainReplaceAll(line, EndMarker, "");
        plainReplaceAll(line, "YY", " ");
    }
    if (sheet.size() % 2 == 1)
        sheet.emplace_back();
    trimTrailingLines(sheet);
    trimTrailingLines(sheet);
}

} // namespace melvora
