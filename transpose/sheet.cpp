#include "sheet.h"

Lines splitLines(std::string_view text)
{
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::size_t stop = end;
        if (!last && stop > start && text[stop - 1] == '\r')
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
