// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"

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

struct DecodedText {
    Lines lines; // UTF-8
    TextFormat format;
};

// UTF-8 when the bytes are valid UTF-8, else cp1252; the line end most used in the text.
DecodedText decodeText(std::string_view bytes);

// Nothing when a line has a character the format's encoding lacks.
std::optional<std::string> encodeText(const Lines &lines, const TextFormat &format);

enum class FileProblem {
    None,
    System,     // errorNumber says what the system refused
    NotRegular, // a folder, a device, a pipe
    NotText,    // NUL bytes: a program, a picture, a UTF-16 text
    TooLarge,
};

struct FileStatus {
    FileProblem problem = FileProblem::None;
    int errorNumber = 0;
    bool ok() const { return problem == FileProblem::None; }
};

// Far beyond any song book; a larger file is no sheet and would only freeze the window.
inline constexpr std::size_t MaxSheetFileBytes = 64u << 20;

// The bytes of a regular file, refusing binary files and anything larger than limit.
FileStatus readTextFile(const std::string &path, std::string &bytes,
                        std::size_t limit = MaxSheetFileBytes);

// Written to a temporary file beside the target, then renamed over it: a failure leaves the old
// file whole. The file keeps its mode (a new one gets the umask's); a link is written through.
FileStatus writeFileAtomically(const std::string &path, std::string_view bytes);

} // namespace melvora
