// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/tabs.h"

#include "text/utf8.h"

namespace melvora {

void expandTabs(std::string &line)
{
    if (line.find('\t') == std::string::npos)
        return;
    ColumnCounter counter(isValidUtf8(line));
    std::string out;
    out.reserve(line.size() + 16);
    for (const char ch : line) {
        if (ch == '\t')
            out.append(counter.tabWidth(), ' ');
        else
            out += ch;
        counter.add(ch);
    }
    line.swap(out);
}

} // namespace melvora
