// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/chordprocmd.h"

#include "cli/sheetio.h"
#include "files/chordpro.h"
#include "files/textfile.h"

#include <ostream>
#include <utility>

namespace melvora {

namespace {

// Exit status returned for a read, decode or write failure, and when runCommands reports that
// nothing is to be written.
constexpr int errorStatus = 2;

} // namespace

int chordProMain(const CommandLine &line, InputFile &in,
                 const std::function<bool(Lines &)> &runCommands, std::ostream &err)
{
    const auto fail = [&err](const Error &error) {
        err << "melvora-cli: " << describe(error) << '\n';
        return errorStatus;
    };
    std::string bytes;
    // When the input's size is unknown, value_or(0) reserves nothing and the string grows as
    // blocks arrive.
    bytes.reserve(in.size().value_or(0));
    // Returning true asks for the next block, so the whole input ends up in bytes before anything
    // is decoded.
    const Result<void> read = in.readBlocks([&bytes](std::string_view block) {
        bytes.append(block);
        return true;
    });
    if (!read)
        return fail(read.error());

    // Written back as it came: the same encoding and line ends.
    DecodedText text = decodeText(bytes);
    Lines converted = line.fromChordPro ? chordProToSheet(text.lines) : std::move(text.lines);
    if (!runCommands(converted))
        return errorStatus;
    if (line.toChordPro)
        converted = sheetToChordPro(converted);
    // An encoding that cannot hold the converted text, such as characters a command added, yields
    // nothing; the text is then written as UTF-8 and keeps its line ends.
    std::optional<std::string> encoded = encodeText(converted, text.format);
    if (!encoded) {
        text.format.encoding = TextEncoding::Utf8;
        encoded = encodeText(converted, text.format);
    }
    if (const Result<void> written = writeOutput(line.outputPath, allOf(*encoded), &in); !written) {
        // Only a failure on standard output passes its system error to endIfReaderGone before the
        // error is told on err.
        if (line.outputPath.empty())
            endIfReaderGone(written.error().systemError);
        return fail(written.error());
    }
    return 0;
}

} // namespace melvora
