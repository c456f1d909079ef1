// SPDX-License-Identifier: GPL-3.0-or-later
// The autosave record: whatever the reader takes comes back the same through the writer, and
// every record the window can hold survives a write and a read.

#include "fuzz/reference.h"

#include "files/autosave.h"
#include "text/lines.h"

#include <cstdint>
#include <string_view>

using namespace melvora;

namespace {

// A record made of the input: its first line is the path, one byte the format, the rest the
// sheet (the window's lines hold no LF).
AutosaveRecord recordOf(std::string_view bytes)
{
    AutosaveRecord record;
    if (bytes.empty())
        return record;
    const auto formatByte = static_cast<std::uint8_t>(bytes.front());
    bytes.remove_prefix(1);
    record.format.encoding = formatByte & 1 ? TextEncoding::Cp1252 : TextEncoding::Utf8;
    record.format.lineEnd = static_cast<LineEnd>((formatByte >> 1 & 3) % 3);
    record.format.byteOrderMark = formatByte & 8;
    record.format.finalBreak = formatByte & 16;
    const std::size_t end = bytes.find('\n');
    record.filePath = std::string(bytes.substr(0, end));
    if (end != std::string_view::npos) {
        std::string_view rest = bytes.substr(end + 1);
        while (!rest.empty()) {
            const std::size_t lineEnd = rest.find('\n');
            record.lines.emplace_back(rest.substr(0, lineEnd));
            rest.remove_prefix(lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1);
        }
    }
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    if (const std::optional<AutosaveRecord> read = decodeAutosave(bytes)) {
        const std::string written = encodeAutosave(*read);
        FUZZ_CHECK(decodeAutosave(written) == read, "a record read is written back the same");
    }

    const AutosaveRecord record = recordOf(bytes);
    const std::string written = encodeAutosave(record);
    FUZZ_CHECK(decodeAutosave(written) == record, "every record comes back as it was written");
    // Every line ends with LF, so a copy that lost its last byte is refused (an empty last line
    // cut off leaves a whole shorter sheet).
    if (!record.lines.empty() && !record.lines.back().empty())
        FUZZ_CHECK(!decodeAutosave(std::string_view(written).substr(0, written.size() - 1)),
                   "a copy cut short is refused");
    return 0;
}
