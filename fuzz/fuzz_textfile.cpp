// SPDX-License-Identifier: GPL-3.0-or-later
// Sheet files decoded and encoded again: what the reader accepts is written back as it was read.

#include "fuzz/reference.h"

#include "files/filereader.h"
#include "files/textfile.h"

#include <cstdint>
#include <string_view>

using namespace melvora;

namespace {

// Every break written the same way, and none of the separators that split a line without a byte
// of their own to give back: only then does a file's format say all of its bytes.
bool uniformBreaks(std::string_view bytes)
{
    bool lf = false, crlf = false, cr = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            crlf = true;
            ++i;
        } else if (bytes[i] == '\r') {
            cr = true;
        } else if (bytes[i] == '\n') {
            lf = true;
        }
    }
    const bool separators = bytes.find("\xE2\x80\xA8") != std::string_view::npos ||
                            bytes.find("\xE2\x80\xA9") != std::string_view::npos;
    return int(lf) + int(crlf) + int(cr) <= 1 && !separators;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // The reader refuses NUL bytes: no sheet file holds them.
    if (bytes.find('\0') != std::string_view::npos || bytes.size() > MaxSheetFileBytes)
        return 0;
    const DecodedText decoded = decodeText(bytes);
    const std::optional<std::string> encoded = encodeText(decoded.lines, decoded.format);
    FUZZ_CHECK(encoded.has_value(), "what was decoded can be encoded in its own format");
    if (uniformBreaks(bytes))
        FUZZ_CHECK(*encoded == bytes, "a file is written back byte for byte");

    // Mixed line ends become the one most used, once.
    const DecodedText again = decodeText(*encoded);
    FUZZ_CHECK(again.lines == decoded.lines, "the lines read back the same");
    FUZZ_CHECK(again.format == decoded.format, "the format reads back the same");
    return 0;
}
