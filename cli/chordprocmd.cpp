// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/chordprocmd.h"

#include "cli/sheetio.h"
#include "files/chordpro.h"
#include "files/textfile.h"

#include <cerrno>
#include <iostream>
#include <iterator>
#include <utility>

namespace melvora {

namespace {

constexpr int errorStatus = 2;

} // namespace

int chordProMain(const CommandLine &line, InputFile &in,
                 const std::function<bool(Lines &)> &runCommands, std::ostream &out,
                 std::ostream &err)
{
    const std::string command = line.fromChordPro ? "from-chordpro" : "to-chordpro";
    const auto fail = [&err, &command](const std::string &message) {
        err << "melvora-cli " << command << ": " << message << '\n';
        return errorStatus;
    };
    const std::string &outputPath = line.outputPath;

    std::string bytes;
    bytes.reserve(in.size().value_or(0));
    const Result<void> read = in.readBlocks([&bytes](std::string_view block) {
        bytes.append(block);
        return true;
    });
    if (!read)
        return fail(describe("cannot read", read.error()));

    // Written back as it came: the same encoding and line ends.
    DecodedText text = decodeText(bytes);
    Lines converted = line.fromChordPro ? chordProToSheet(text.lines) : std::move(text.lines);
    if (!runCommands(converted))
        return errorStatus;
    if (line.toChordPro)
        converted = sheetToChordPro(converted);
    std::optional<std::string> encoded = encodeText(converted, text.format);
    if (!encoded) {
        text.format.encoding = TextEncoding::Utf8;
        encoded = encodeText(converted, text.format);
    }
    if (outputPath.empty()) {
        errno = 0;
        out << *encoded << std::flush;
        if (!out)
            endIfReaderGone(errno);
        return out ? 0 : fail("cannot write standard output");
    }
    if (const Result<void> written = writeOutputFile(outputPath, *encoded, &in); !written)
        return fail(describe("cannot write", written.error()));
    return 0;
}

} // namespace melvora
