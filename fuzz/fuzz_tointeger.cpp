// SPDX-License-Identifier: GPL-3.0-or-later
// The text-to-integer conversion and the count value, held against a strtoll-based model.

#include "fuzz/reference.h"

#include "catalogue/textfunctions.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace melvora;

namespace {

void checkConversion(std::string_view text)
{
    const std::optional<std::int32_t> expected = referenceToInteger(text);
    const Result<std::int32_t> value = toInteger(text);
    if (value) {
        FUZZ_CHECK(expected.has_value(), "what the model rejects is rejected");
        FUZZ_CHECK(*value == *expected, "a valid number converts to its value");
    } else {
        FUZZ_CHECK(!expected.has_value(), "what the model accepts is accepted");
        FUZZ_CHECK(value.error().message == invalidIntegerMessage(text),
                   "the error names the text");
        FUZZ_CHECK(value.error().kind == ErrorKind::Malformed, "an invalid number is malformed");
    }
}

void checkCountValue(std::string_view line, std::string_view label)
{
    const std::string text = referenceTextBefore(referenceTextAfter(line, label), ".");
    FUZZ_CHECK(TextAfter(line, label) == referenceTextAfter(line, label), "TextAfter");
    FUZZ_CHECK(TextBefore(line, ".") == referenceTextBefore(line, "."), "TextBefore");
    const std::optional<std::int32_t> expected = referenceToInteger(text);
    const Result<std::int32_t> value = countValue(line, label);
    if (value) {
        FUZZ_CHECK(expected && *value == *expected, "the count value agrees with the model");
    } else {
        FUZZ_CHECK(!expected && value.error().message == invalidIntegerMessage(text),
                   "an invalid count is rejected with its text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    checkConversion(text);
    for (const std::string_view label : {"Spartiti: ", "Midi: ", "Karaoke: ", "Mp3: "})
        checkCountValue(text, label);
    // The same digits as a count line, so the value itself is reached often.
    checkCountValue("Midi: " + std::string(text) + ".", "Midi: ");
    return 0;
}
