// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace melvora {

// Sheets and catalogues keep their bytes as read: UTF-8 when they are valid UTF-8, otherwise one
// byte per character (cp1252). These helpers are the one place that tells the two apart.

// Decodes the sequence at text[at] and advances at; false for a malformed, overlong or
// surrogate sequence.
bool decodeUtf8(std::string_view text, std::size_t &at, char32_t &codePoint);

void appendUtf8(std::string &out, char32_t codePoint);

bool isValidUtf8(std::string_view text);

// The UTF-16 units Qt counts for valid UTF-8 text: two for a character beyond the basic plane.
std::size_t utf16Length(std::string_view utf8);

inline constexpr std::size_t TabColumns = 8;

// Cells of a monospaced line, counted piece by piece: a character is one cell (a byte, when the
// text is not UTF-8), a tab reaches the next multiple of TabColumns.
class ColumnCounter {
public:
    explicit ColumnCounter(bool utf8) : m_utf8(utf8) {}

    void add(std::string_view text)
    {
        for (const char c : text)
            add(c);
    }
    void add(char c)
    {
        if (c == '\t')
            m_column += tabWidth();
        else if (!m_utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++m_column;
    }
    std::size_t column() const { return m_column; }
    // The cells a tab takes from here.
    std::size_t tabWidth() const { return TabColumns - m_column % TabColumns; }

private:
    bool m_utf8;
    std::size_t m_column = 0;
};

// Cells of a whole line, UTF-8 or not as the line itself says.
std::size_t columnCount(std::string_view line);

// A message as a message box shows it: ending with a period, added only when missing.
std::string withPeriod(std::string message);

} // namespace melvora
