#include "tabs.h"

namespace {

bool isValidUtf8(const std::string &s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

} // namespace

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
            const std::size_t blanks = 8 - column % 8;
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
