// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sheetio.h"

#include "files/fdio.h"
#include "files/fileerror.h"
#include "files/filereader.h"
#include "files/filewriter.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace melvora {

namespace {

const std::string StandardOutput = "standard output";

// A UTF-16 or UTF-32 text by its byte-order mark, which holds no NUL in UTF-16 (the NULs of
// those without one are refused by the reader).
bool isUtf16(std::string_view head)
{
    return head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
}

// Read in blocks, split as the whole text would be, each block's complete lines handed over. A
// pipe may hand the first bytes over one at a time.
Result<void> readBatches(InputFile &in, const LineBatchReader &take, TextFormat *format)
{
    // Filled as the text goes by: a writer of the same lines reads it from the first line on.
    TextFormat unwanted;
    TextFormat &seen = format ? *format : unwanted;
    seen = {};
    LineSplitter splitter;
    LineEndCounter ends;
    Lines batch;
    std::size_t linesOut = 0;
    bool tooLong = false;
    std::string head, tail;
    bool started = false, endKnown = false, stopped = false;
    // The line end is told by the breaks before the first lines go out, so a writer of the same
    // lines knows it in time, however long the first line.
    const auto handOver = [&] {
        if (!endKnown && !batch.empty()) {
            endKnown = true;
            seen.lineEnd = ends.mostUsed();
        }
        const bool taken = batch.empty() || take(batch);
        batch.clear();
        return taken;
    };
    const auto pass = [&](std::string_view block) {
        if (!started) {
            started = true;
            if (block.starts_with(ByteOrderMark)) {
                seen.byteOrderMark = true;
                block.remove_prefix(ByteOrderMark.size());
            }
        }
        if (!endKnown)
            ends.add(block);
        // The last bytes tell whether the text ends with a break, U+2028 included.
        tail.append(block.substr(block.size() - std::min<std::size_t>(block.size(), 3)));
        tail.erase(0, tail.size() - std::min<std::size_t>(tail.size(), 3));
        splitter.feed(block, batch);
        linesOut += batch.size();
        // A sheet's line is a line of a song: one without end (/dev/zero) would take all memory.
        if (splitter.pendingSize() > MaxSheetLineBytes) {
            tooLong = true;
            return false;
        }
        stopped = !handOver();
        return !stopped;
    };
    // The first bytes wait until a byte-order mark or a UTF-16 text can be told.
    constexpr std::size_t headSize = 4;
    bool utf16 = false;
    const auto start = [&] {
        utf16 = isUtf16(head);
        return !utf16 && pass(std::exchange(head, {}));
    };
    const Result<void> read = in.readBlocks([&](std::string_view block) {
        if (started)
            return pass(block);
        head.append(block);
        return head.size() < headSize || start();
    });
    if (!read)
        return read;
    if (tooLong)
        return Error{ErrorKind::Malformed,
                     "line " + std::to_string(linesOut + 1) + " is longer than " +
                         std::to_string(MaxSheetLineBytes >> 20) + " MB",
                     in.place()};
    if (!started && !utf16)
        start();
    // Its every other byte NUL, it would pass unchanged, every chord missed.
    if (utf16)
        return fileError(ErrorKind::NotText, in.place());
    if (stopped)
        return read;
    seen.finalBreak = tail.empty() || endsWithLineBreak(tail);
    splitter.finish(batch);
    handOver();
    return {};
}

Result<void> readLines(InputFile &in, Lines &lines, TextFormat *format)
{
    // A file is read twice: counting the breaks first lets the line array be sized once.
    struct stat info {};
    const off_t start = ::lseek(in.fd(), 0, SEEK_CUR);
    if (start >= 0 && ::fstat(in.fd(), &info) == 0 && S_ISREG(info.st_mode)) {
        std::size_t breaks = 0;
        const Result<void> counted = in.readBlocks([&breaks](std::string_view block) {
            breaks += static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n'));
            return true;
        });
        if (!counted)
            return counted;
        // Back to where the text started, which for an inherited input need not be offset 0.
        if (::lseek(in.fd(), start, SEEK_SET) != start)
            return fileError(ErrorKind::System, in.place(), errno);
        lines.reserve(breaks + 2);
    }
    return readBatches(
        in,
        [&lines](Lines &batch) {
            std::move(batch.begin(), batch.end(), std::back_inserter(lines));
            return true;
        },
        format);
}

ByteProducer bytesOf(const SheetProducer &produce, const TextFormat &format)
{
    return [&produce, &format](const ByteSink &write) -> Result<void> {
        bool first = true;
        const Result<void> produced = produce([&](const Lines &batch) {
            for (const std::string &line : batch) {
                const std::string_view before =
                    first ? (format.byteOrderMark ? ByteOrderMark : "") : lineBreak(format.lineEnd);
                first = false;
                if (!write(before) || !write(line))
                    return false;
            }
            return true;
        });
        if (!produced)
            return produced;
        if (first && format.byteOrderMark)
            write(ByteOrderMark);
        else if (!first && format.finalBreak)
            write(lineBreak(format.lineEnd));
        return {};
    };
}

SheetProducer whole(const Lines &lines)
{
    return [&lines](const LineBatchWriter &write) {
        write(lines);
        return Result<void>();
    };
}

} // namespace

Result<InputFile> openInput(const std::string &path, const std::string &rewrittenAs,
                            const ReadRules &rules)
{
    if (path.empty())
        return InputFile::standardInput(rules);
    if (rewrittenAs.empty())
        return InputFile::open(path, rules);
    return InputFile::open(path, rules, rewrittenAs);
}

Result<ReplayableInput> ReplayableInput::of(InputFile &in, const std::string &path,
                                            std::size_t lineLimit, std::size_t totalLimit)
{
    if (in.size())
        return ReplayableInput(-1, path);
    const char *tmp = std::getenv("TMPDIR");
    int fd = ::open(tmp && *tmp == '/' ? tmp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        fd = ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return fileError(ErrorKind::System, in.place(), errno);
    ReplayableInput copy(fd, "/proc/self/fd/" + std::to_string(fd));
    std::size_t lines = 0, line = 0, total = 0;
    bool tooLong = false;
    int error = 0;
    const Result<void> read = in.readBlocks([&](std::string_view block) {
        for (std::size_t at = 0; at < block.size();) {
            const std::size_t end = std::min(block.find('\n', at), block.size());
            line += end - at;
            // An endless line stops the copy, as it stops a sheet.
            if (line > lineLimit) {
                tooLong = true;
                return false;
            }
            if (end < block.size()) {
                ++lines;
                line = 0;
            }
            at = end + 1;
        }
        total += block.size();
        if (total > totalLimit)
            return false;
        if (!writeAll(fd, block))
            error = errno;
        return error == 0;
    });
    if (!read)
        return read.error();
    if (error != 0)
        return fileError(ErrorKind::System, in.place(), error);
    if (tooLong)
        return Error{ErrorKind::Malformed,
                     "line " + std::to_string(lines + 1) + " is longer than " +
                         std::to_string(lineLimit >> 20) + " MB",
                     in.place()};
    if (total > totalLimit)
        return Error{ErrorKind::Malformed,
                     "larger than " + std::to_string(totalLimit >> 20) +
                         " MB, which no catalogue is",
                     in.place()};
    return copy;
}

ReplayableInput::ReplayableInput(ReplayableInput &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{
}

ReplayableInput::~ReplayableInput()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<Lines> readSheet(InputFile &in, TextFormat *format)
{
    Lines lines;
    if (const Result<void> read = readLines(in, lines, format); !read)
        return read.error();
    return lines;
}

Result<Lines> readSheet(const std::string &path, TextFormat *format)
{
    Result<InputFile> in = openInput(path);
    if (!in)
        return in.error();
    return readSheet(*in, format);
}

Result<void> readSheetInBatches(InputFile &in, const LineBatchReader &take, TextFormat *format)
{
    return readBatches(in, take, format);
}

Result<void> writeOutput(const std::string &path, const ByteProducer &produce,
                         const InputFile *source)
{
    if (path.empty())
        return writeInto(STDOUT_FILENO, StandardOutput, produce);
    // "-o /dev/stdout" names what the shell opened for us: written through our own descriptor,
    // the shell's file keeps its offset and append mode and is never swapped for a new one.
    struct stat named {
    }, ours{};
    if (::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &ours) == 0 &&
        named.st_dev == ours.st_dev && named.st_ino == ours.st_ino)
        return writeInto(STDOUT_FILENO, StandardOutput, produce);
    return writeFileSafely(path, produce, SpecialTargets::WriteInto, source);
}

Result<void> writeSheet(const std::string &path, const SheetProducer &produce,
                        const TextFormat &format, const InputFile *source)
{
    return writeOutput(path, bytesOf(produce, format), source);
}

Result<void> writeSheet(const std::string &path, const Lines &lines, const TextFormat &format,
                        const InputFile *source)
{
    return writeSheet(path, whole(lines), format, source);
}

std::string reasonInEnglish(const Error &error)
{
    switch (error.kind) {
    case ErrorKind::NotRegular:
        return error.systemError == EISDIR ? std::strerror(EISDIR) : "not a regular file";
    case ErrorKind::NotText:
        return "not a text file";
    case ErrorKind::TooLarge:
        return "too large for a song sheet";
    case ErrorKind::Malformed:
        return error.message;
    case ErrorKind::System:
    case ErrorKind::Other:
        break;
    }
    return error.systemError != 0 ? std::strerror(error.systemError) : error.message;
}

std::string describe(const Error &error)
{
    return error.place + ": " + reasonInEnglish(error);
}

void endIfReaderGone(int errorNumber)
{
    if (errorNumber != EPIPE)
        return;
    // SIGPIPE is ignored while files are written, so that a write is never cut short.
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);
}

} // namespace melvora
