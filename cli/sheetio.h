// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/filereader.h"
#include "files/filewriter.h"
#include "files/textfile.h"
#include "text/lines.h"
#include "text/result.h"

#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace melvora {

// The longest line a sheet read in blocks may have.
inline constexpr std::size_t MaxSheetLineBytes = std::size_t(32) << 20;

// What a sheet's input may be: whatever the shell hands over (files, pipes, devices, process
// substitution, any size) as long as it is text. A NUL byte is never part of a song: it marks a
// program, a picture or a UTF-16 or UTF-32 text, whose every chord would be missed and whose
// lyrics a rewrite would garble.
inline constexpr ReadRules SheetInput{std::numeric_limits<std::size_t>::max(), false, true};

// The one reader of melvora-cli's input (sheets, ChordPro songs, catalogues): path under rules,
// standard input for an empty path. When the result goes back to the file it came from
// (rewrittenAs names it: -I, or -o naming the input), that file is read and written under one
// lock; hand the input to the writer below.
Result<InputFile> openInput(const std::string &path, const std::string &rewrittenAs = {},
                            const ReadRules &rules = SheetInput);

// A catalogue may hold any byte: the window reads NUL bytes in it too.
inline constexpr ReadRules CatalogueInput{std::numeric_limits<std::size_t>::max(), false, false};

// An input read more than once (a catalogue: its lists, its totals, a key in both encodings): a
// regular file by its own name; anything else (a pipe, process substitution, standard input, a
// device) copied once into a file with no name, named while this lives. A line longer than
// lineLimit, or more than totalLimit bytes in all, fails the copy with a message: an endless
// stream would fill the disk.
class ReplayableInput {
public:
    static Result<ReplayableInput> of(InputFile &in, const std::string &path, std::size_t lineLimit,
                                      std::size_t totalLimit);
    ReplayableInput(ReplayableInput &&other) noexcept;
    ReplayableInput &operator=(ReplayableInput &&) = delete;
    ~ReplayableInput();
    const std::string &path() const { return m_path; }

private:
    ReplayableInput(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd;
    std::string m_path;
};

// The lines of path, counted as splitLines counts them; an empty path reads standard input. A
// sheet is written back as it was read: format, when given, gets its byte-order mark (which is
// no part of the first line), the line end most used in its first block and whether it ended
// with a break. The bytes stay as read, so the encoding needs no note.
Result<Lines> readSheet(const std::string &path, TextFormat *format = nullptr);
Result<Lines> readSheet(InputFile &in, TextFormat *format = nullptr);

// The one writer of melvora-cli's output: standard output for an empty path, else the file at
// path through the one safe file writer, a device or pipe written into as a shell redirection
// would, and a path that names our own standard output written through it. source is the input
// the output was made from, which may hold the file's rewrite lock.
Result<void> writeOutput(const std::string &path, const ByteProducer &produce,
                         const InputFile *source = nullptr);

// The lines joined by format's line end, its mark first and its final break last, through
// writeOutput.
Result<void> writeSheet(const std::string &path, const Lines &lines, const TextFormat &format = {},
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
Result<void> writeSheet(const std::string &path, const SheetProducer &produce,
                        const TextFormat &format = {}, const InputFile *source = nullptr);

// Why something failed, in melvora-cli's words: "No such file or directory", "not a text file".
std::string reasonInEnglish(const Error &error);
// Every error of melvora-cli names its file first, as cat does:
// "canto.txt: No such file or directory", "standard output: No space left on device".
std::string describe(const Error &error);

// A reader of standard output that went away (`| head`) ends the program as it ends cat: with
// no message, by SIGPIPE. Returns when errorNumber is any other failure.
void endIfReaderGone(int errorNumber);

} // namespace melvora
