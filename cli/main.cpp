// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/cataloguefile.h"
#include "catalogue/cataloguefolder.h"
#include "chords/chordshapes.h"
#include "cli/cataloguecmd.h"
#include "cli/chordprocmd.h"
#include "cli/commandline.h"
#include "cli/keyreport.h"
#include "cli/sheetio.h"
#include "cli/songbookcmd.h"
#include "transpose/sheetstream.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <new>
#include <stdexcept>

using namespace melvora;

namespace melvora {
namespace {

std::string programFolder(const char *argv0)
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = std::filesystem::absolute(argv0, ec);
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

int fail(std::string_view message)
{
    std::cerr << "melvora-cli: " << message << '\n';
    return 2;
}

// Every failure of a file in one form: "melvora-cli: canto.txt: No such file or directory".
int fail(const Error &error)
{
    return fail(describe(error));
}

// A failed write of path (standard output when empty); a reader of standard output that went
// away ends the program quietly instead.
int failedWrite(const std::string &path, const Error &error)
{
    if (path.empty())
        endIfReaderGone(error.systemError);
    return fail(error);
}

// An output stream into the one writer, for the printers that write to a std::ostream.
class SinkBuffer : public std::streambuf {
public:
    explicit SinkBuffer(const ByteSink &write) : m_write(write) {}

protected:
    std::streamsize xsputn(const char *bytes, std::streamsize count) override
    {
        return m_write(std::string_view(bytes, std::size_t(count))) ? count : 0;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return m_write(std::string_view(&byte, 1)) ? c : traits_type::eof();
    }

private:
    const ByteSink &m_write;
};

// What printer writes to its stream, to standard output through the one writer; false having
// said why when that failed.
bool print(const std::function<void(std::ostream &)> &printer)
{
    const Result<void> written = writeOutput({}, [&printer](const ByteSink &write) {
        SinkBuffer buffer(write);
        std::ostream out(&buffer);
        printer(out);
        return Result<void>();
    });
    if (!written)
        failedWrite({}, written.error());
    return written.has_value();
}

int runCatalogue(const CatalogueRequest &request, const char *argv0)
{
    int status = 0;
    const bool printed = print([&](std::ostream &out) {
        status = catalogueMain(request, catalogueFolder(programFolder(argv0)), out, std::cerr);
    });
    return printed ? status : 2;
}

std::string sourceName(const CommandLine &line)
{
    return line.inputPath.empty() ? std::string("standard input") : line.inputPath;
}

bool movesChords(const SheetCommand &command)
{
    using Kind = SheetCommand::Kind;
    return isChordCommand(command) || command.kind == Kind::ToNamedKey ||
           command.kind == Kind::Capo;
}

// False, having said why, when a command cannot run on the sheet or the report has nothing to
// tell; the sheet is then not written.
bool runCommands(Lines &sheet, const CommandLine &line)
{
    bool checked = false;
    for (const SheetCommand &command : line.commands) {
        // The first chord command tells whether the sheet it meets is laid out for it.
        if (!checked && movesChords(command)) {
            checked = true;
            const std::string warning = misplacementWarning(sheet, sourceName(line));
            if (!warning.empty())
                std::cerr << "melvora-cli: " << warning << '\n' << std::flush;
        }
        if (command.kind == SheetCommand::Kind::ToNamedKey) {
            if (const std::string refusal = keyChangeRefusal(sheet, command); !refusal.empty()) {
                fail(sourceName(line) + ": " + refusal);
                return false;
            }
        }
        runSheetCommand(sheet, command);
    }
    if (line.report == CommandLine::Report::None)
        return true;
    std::optional<Lines> report = line.report == CommandLine::Report::Key
                                      ? keyReport(sheet, line.reportEnglish)
                                      : capoReport(sheet, line.reportEnglish);
    if (!report) {
        fail(sourceName(line) + ": no chord found: no key to tell");
        return false;
    }
    sheet = std::move(*report);
    return true;
}

// Chord commands alone: each part of the sheet goes out as soon as it is final, so memory stays
// small whatever the sheet's length.
int runStreaming(const CommandLine &line, InputFile &in)
{
    SheetStream stream(line.commands);
    bool warned = false;
    auto warn = [&] {
        if (warned || stream.firstMisplaced() == NoMisplacedLine)
            return;
        warned = true;
        std::cerr << "melvora-cli: "
                  << misplacementWarning(stream.firstMisplaced(), stream.firstMisplacedKind(),
                                         sourceName(line))
                  << '\n'
                  << std::flush;
    };
    bool readFailed = false;
    TextFormat format;
    const SheetProducer produce = [&](const LineBatchWriter &write) {
        Lines out;
        bool written = true;
        const Result<void> read = readSheetInBatches(
            in,
            [&](Lines &batch) {
                out.clear();
                for (std::string &text : batch)
                    stream.push(std::move(text), out);
                warn();
                written = write(out);
                return written;
            },
            &format);
        readFailed = !read;
        if (!read || !written)
            return read;
        out.clear();
        stream.finish(out);
        warn();
        // A sheet laid out right may still hold a mistyped chord: told once it is all read.
        if (!warned && stream.firstUnreadable() != NoMisplacedLine) {
            warned = true;
            std::cerr << "melvora-cli: "
                      << unreadableWarning(stream.firstUnreadable(), stream.unreadable(),
                                           sourceName(line))
                      << '\n'
                      << std::flush;
        }
        if (!warned && stream.firstStaleLegend() != NoMisplacedLine) {
            warned = true;
            std::cerr << "melvora-cli: warning: " << sourceName(line) << ", line "
                      << stream.firstStaleLegend() + 1
                      << ": fingering of another chord: " << stream.staleLegend() << '\n'
                      << std::flush;
        }
        write(out);
        return Result<void>();
    };
    const Result<void> done = writeSheet(line.outputPath, produce, format, &in);
    if (!done)
        return readFailed ? fail(done.error()) : failedWrite(line.outputPath, done.error());
    return 0;
}

// One sheet, from its input to its output.
int runSheet(const CommandLine &line)
{
    Result<InputFile> in = openInput(line.inputPath, line.outputPath);
    if (!in)
        return fail(in.error());
    if (line.fromChordPro || line.toChordPro) {
        return chordProMain(
            line, *in, [&line](Lines &sheet) { return runCommands(sheet, line); }, std::cerr);
    }
    if (line.report == CommandLine::Report::None && SheetStream::canStream(line.commands))
        return runStreaming(line, *in);
    TextFormat format;
    Result<Lines> read = readSheet(*in, &format);
    if (!read)
        return fail(read.error());
    Lines &sheet = *read;
    if (!runCommands(sheet, line))
        return 2;
    if (const Result<void> written = writeSheet(line.outputPath, sheet, format, &*in); !written)
        return failedWrite(line.outputPath, written.error());
    return 0;
}

int run(int argc, char **argv)
{
    const ParseResult parsed = parseCommandLine({argv + 1, argv + argc});
    const CommandLine &line = parsed.line;
    if (line.help || line.version) {
        const std::string text = line.version     ? versionText()
                                 : line.catalogue ? std::string(catalogueUsage())
                                 : line.songbook  ? std::string(songbookUsage())
                                                  : helpText();
        const Result<void> written = writeOutput({}, allOf(text));
        return written ? 0 : failedWrite({}, written.error());
    }
    if (line.catalogue && !parsed.error.empty()) {
        std::cerr << "melvora-cli: " << parsed.error << '\n' << catalogueUsage();
        return 2;
    }
    if (line.songbook && !parsed.error.empty()) {
        std::cerr << "melvora-cli: songbook: " << parsed.error << '\n' << songbookUsage();
        return 2;
    }
    if (!parsed.error.empty())
        return fail(parsed.error);
    if (line.catalogue)
        return runCatalogue(line.catalogueRequest, argv[0]);
    if (line.songbook)
        return songbookMain(line.songbookRequest, programFolder(argv[0]), std::cerr);

    // Several sheets go out in turn, as cat writes its files; one that fails is named and the
    // others still run.
    const std::vector<std::string> inputs =
        line.inputs.empty() ? std::vector<std::string>{std::string()} : line.inputs;
    int status = 0;
    for (const std::string &input : inputs) {
        CommandLine one = line;
        one.inputPath = input;
        if (line.inPlace)
            one.outputPath = input;
        status = std::max(status, runSheet(one));
    }
    return status;
}

} // namespace
} // namespace melvora

int main(int argc, char **argv)
{
    // A reader that went away shows as EPIPE where it can be told from a file's failure, and a
    // file grown past the size limit (ulimit -f) as EFBIG, a message and a file left whole.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    useTableFingeringsInLegends();
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        return fail("not enough memory for this input");
    } catch (const std::length_error &) {
        return fail("not enough memory for this input");
    }
}
