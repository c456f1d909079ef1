#include "sheet.h"

#include <algorithm>

Lines splitLines(std::string_view text)
{
    Lines lines;
    // Sized once (+2: an unbroken last line, a pass's extra lyric line): no two arrays at once.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 2);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::size_t stop = end;
        // "\r\r\n" too is one break: a CR left on the line would hide its last chord's blank.
        while (!last && stop > start && text[stop - 1] == '\r')
            --stop;
        lines.emplace_back(text.substr(start, stop - start));
        if (last)
            break;
        start = end + 1;
    }
    return lines;
}

std::string joinLines(const Lines &lines)
{
    std::size_t size = 0;
    for (const auto &line : lines)
        size += line.size() + 1;
    std::string text;
    text.reserve(size);
    for (const auto &line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}
