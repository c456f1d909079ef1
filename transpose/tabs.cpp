// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/tabs.h"

#include "text/utf8.h"

namespace melvora {

void expandTabs(std::string &line)
{
    if (line.find('\t') == std::string::npos)
        return;
    const bool utf8 = isValidUtf8(line);
    std::string out;
    out.reserve(line.size() + 16);
    std::size_t column = 0;
    for (const char ch : line) {
        if (ch == '\t') {
            const std::size_t blanks = TabColumns - column % TabColumns;
            out.append(blanks, ' ');
            column += blanks;
            continue;
        }
        out += ch;
        if (!utf8 || (static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++column;
    }
    line.swap(out);
}

} // namespace melvora
