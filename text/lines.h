// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace melvora {

using Lines = std::vector<std::string>;

// Where a line ends, for every way into a sheet (paste, drop, file, standard input): at LF, at CR
// LF, at a run of CRs before an LF (one break: Windows tools that double the CR would otherwise
// put an empty line after every line and shift each chord line onto a lyric line), at a lone CR
// (each CR of a run then ends one line), and at U+2028 and U+2029. Other bytes, NUL and bytes
// that are no UTF-8 included, stay in the line as they are.
//
// A break at the very end ends the last line and opens no further one; "" has no lines.
Lines splitLines(std::string_view text);

// Whether text ends with a line break (so an editor shows an empty line after it).
bool endsWithLineBreak(std::string_view text);

// text without the blanks and tabs at either end.
std::string_view trimmed(std::string_view text);

// Each line followed by "\n", so splitLines(joinLines(x)) == x.
std::string joinLines(const Lines &lines);

// splitLines over text that arrives in pieces: the lines come out the same wherever the text is
// cut, a CR or a separator split across two pieces included.
class LineSplitter {
public:
    // Appends to out every line that is complete once piece is added.
    void feed(std::string_view piece, Lines &out);
    // Appends the last line, when the text did not end with a break.
    void finish(Lines &out);
    // Bytes of the line still waiting for its end.
    std::size_t pendingSize() const { return m_pending.size(); }

private:
    std::string m_pending;
};

} // namespace melvora
