// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/filereader.h"
#include "files/textfile.h"
#include "text/lines.h"
#include "text/result.h"

#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace melvora {

// The longest line a sheet read in blocks may have.
inline constexpr std::size_t MaxSheetLineBytes = std::size_t(32) << 20;

// What a sheet's input may be: whatever the shell hands over (files, pipes, devices, process
// substitution, any size) as long as it is text. A NUL byte is never part of a song: it marks a
// program, a picture or a UTF-16 or UTF-32 text, whose every chord would be missed and whose
// lyrics a rewrite would garble.
inline constexpr ReadRules SheetInput{std::numeric_limits<std::size_t>::max(), false, true};

// The sheet at path under rules, standard input for an empty path. When the sheet goes back to
// the file it came from (rewrittenAs names it: -I, or -o naming the input), that file is read and
// written under one lock; hand the input to the writer below.
Result<InputFile> openSheet(const std::string &path, const std::string &rewrittenAs = {},
                            const ReadRules &rules = SheetInput);

// The lines of path, counted as splitLines counts them; an empty path reads standard input. A
// sheet is written back as it was read: format, when given, gets its byte-order mark (which is
// no part of the first line), the line end most used in its first block and whether it ended
// with a break. The bytes stay as read, so the encoding needs no note.
Result<Lines> readSheet(const std::string &path, TextFormat *format = nullptr);
Result<Lines> readSheet(InputFile &in, TextFormat *format = nullptr);

// The lines joined by format's line end, its mark first and its final break last.
Result<void> writeSheetToStdout(const Lines &lines, const TextFormat &format = {});

// Through the one safe file writer, into a device or pipe as a shell redirection would; a path
// that names our own standard output is written through it. source is the input the sheet was
// read from, which may hold the file's rewrite lock.
Result<void> writeSheetFile(const std::string &path, const Lines &lines,
                            const TextFormat &format = {}, const InputFile *source = nullptr);
Result<void> writeOutputFile(const std::string &path, std::string_view bytes,
                             const InputFile *source = nullptr);

// A sheet that is never held whole: read in blocks, each block's complete lines handed to take
// (which may take them over; false stops the reading), and written as a producer hands its lines
// over. A producer returns its own failure (a failed read); the write then fails as a whole, and
// a file being replaced stays as it was. The writer reads format as the reader fills it: the mark
// and line end before the first line, the final break once the producer is done.
using LineBatchReader = std::function<bool(Lines &batch)>;
using LineBatchWriter = std::function<bool(const Lines &batch)>;
using SheetProducer = std::function<Result<void>(const LineBatchWriter &write)>;

Result<void> readSheetInBatches(InputFile &in, const LineBatchReader &take,
                                TextFormat *format = nullptr);
Result<void> writeSheetToStdout(const SheetProducer &produce, const TextFormat &format = {});
Result<void> writeSheetFile(const std::string &path, const SheetProducer &produce,
                            const TextFormat &format = {}, const InputFile *source = nullptr);

// In melvora-cli's words after what failed: "cannot read 'canto.txt': No such file or directory".
std::string describe(std::string_view failed, const Error &error);

// A reader of standard output that went away (`| head`) ends the program as it ends cat: with
// no message, by SIGPIPE. Returns when errorNumber is any other failure.
void endIfReaderGone(int errorNumber);

} // namespace melvora
