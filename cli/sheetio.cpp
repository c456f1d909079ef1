// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sheetio.h"

#include "files/fileerror.h"
#include "files/filereader.h"
#include "files/filewriter.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace melvora {

namespace {

const std::string StandardOutput = "standard output";

// Whatever the shell hands over is read as its own tools would: pipes, devices, any bytes and size.
Result<InputFile> openInput(const std::string &path)
{
    if (path.empty())
        return InputFile::standardInput(AnyInput);
    return InputFile::open(path, AnyInput);
}

// Read in blocks, split as the whole text would be, each block's complete lines handed over.
Result<void> readBatches(InputFile &in, const LineBatchReader &take)
{
    LineSplitter splitter;
    Lines batch;
    bool stopped = false;
    const Result<void> read = in.readBlocks([&](std::string_view block) {
        splitter.feed(block, batch);
        stopped = !batch.empty() && !take(batch);
        batch.clear();
        return !stopped;
    });
    if (!read || stopped)
        return read;
    splitter.finish(batch);
    if (!batch.empty())
        take(batch);
    return {};
}

Result<void> readLines(InputFile &in, Lines &lines)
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
    return readBatches(in, [&lines](Lines &batch) {
        std::move(batch.begin(), batch.end(), std::back_inserter(lines));
        return true;
    });
}

ByteProducer bytesOf(const SheetProducer &produce)
{
    return [&produce](const ByteSink &write) {
        return produce([&write](const Lines &batch) {
            for (const std::string &line : batch) {
                if (!write(line) || !write("\n"))
                    return false;
            }
            return true;
        });
    };
}

SheetProducer whole(const Lines &lines)
{
    return [&lines](const LineBatchWriter &write) {
        write(lines);
        return Result<void>();
    };
}

Result<void> writeOutput(const std::string &path, const ByteProducer &produce)
{
    // "-o /dev/stdout" names what the shell opened for us: written through our own descriptor,
    // the shell's file keeps its offset and append mode and is never swapped for a new one.
    struct stat named {
    }, ours{};
    if (::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &ours) == 0 &&
        named.st_dev == ours.st_dev && named.st_ino == ours.st_ino)
        return writeInto(STDOUT_FILENO, StandardOutput, produce);
    return writeFileSafely(path, produce, SpecialTargets::WriteInto);
}

} // namespace

Result<Lines> readSheet(const std::string &path)
{
    Result<InputFile> in = openInput(path);
    if (!in)
        return in.error();
    Lines lines;
    if (const Result<void> read = readLines(*in, lines); !read)
        return read.error();
    return lines;
}

Result<void> readSheetInBatches(const std::string &path, const LineBatchReader &take)
{
    Result<InputFile> in = openInput(path);
    if (!in)
        return in.error();
    return readBatches(*in, take);
}

Result<void> writeSheetToStdout(const SheetProducer &produce)
{
    return writeInto(STDOUT_FILENO, StandardOutput, bytesOf(produce));
}

Result<void> writeSheetToStdout(const Lines &lines)
{
    return writeSheetToStdout(whole(lines));
}

Result<void> writeSheetFile(const std::string &path, const SheetProducer &produce)
{
    return writeOutput(path, bytesOf(produce));
}

Result<void> writeSheetFile(const std::string &path, const Lines &lines)
{
    return writeSheetFile(path, whole(lines));
}

Result<void> writeOutputFile(const std::string &path, std::string_view bytes)
{
    return writeOutput(path, allOf(bytes));
}

std::string describe(std::string_view failed, const Error &error)
{
    std::string text(failed);
    text.append(" '").append(error.place).append("'");
    switch (error.kind) {
    case ErrorKind::NotRegular:
        return text + " is not a regular file";
    case ErrorKind::NotText:
        return text + " is not a text file";
    case ErrorKind::TooLarge:
        return text + " is too large for a song sheet";
    case ErrorKind::System:
    case ErrorKind::Malformed:
    case ErrorKind::Other:
        break;
    }
    return text + ": " + std::strerror(error.systemError);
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
