// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/filereader.h"
#include "text/lines.h"
#include "text/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace melvora {

// A sheet file is written back as it was read: same encoding, line ends, byte order mark and
// final break, so saving a transposed song changes only the chords in it.
enum class TextEncoding { Utf8, Cp1252 };
enum class LineEnd { Lf, CrLf, Cr };

struct TextFormat {
    TextEncoding encoding = TextEncoding::Utf8;
    LineEnd lineEnd = LineEnd::Lf;
    bool byteOrderMark = false;
    bool finalBreak = true;
    friend bool operator==(const TextFormat &, const TextFormat &) = default;
};

inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The line end most used in a text that may arrive in pieces (LF on a tie or with no break).
class LineEndCounter {
public:
    void add(std::string_view piece);
    LineEnd mostUsed() const;

private:
    std::size_t m_lf = 0, m_crlf = 0, m_cr = 0;
    bool m_pendingCr = false;
};

LineEnd mostUsedLineEnd(std::string_view text);
std::string_view lineBreak(LineEnd end);

struct DecodedText {
    Lines lines; // UTF-8
    TextFormat format;
};

// UTF-8 when the bytes are valid UTF-8, else cp1252; the line end most used in the text.
DecodedText decodeText(std::string_view bytes);

// Nothing when a line has a character the format's encoding lacks.
std::optional<std::string> encodeText(const Lines &lines, const TextFormat &format);

// The bytes of a regular file, refusing binary files and anything larger than limit; stamp, when
// given, gets the file's stamp as it was opened.
Result<std::string> readTextFile(const std::string &path, std::size_t limit = MaxSheetFileBytes,
                                 std::optional<FileStamp> *stamp = nullptr);
// Standard input under the same rules, a pipe or a terminal allowed.
Result<std::string> readStandardInput(std::size_t limit = MaxSheetFileBytes);

} // namespace melvora
