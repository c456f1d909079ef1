// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/textfile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace melvora {

// The copy of an unsaved sheet that outlives a crash: the sheet, and the file it belongs to
// with that file's format, so saving after a recovery writes the file as it was read.
struct AutosaveRecord {
    std::string filePath; // empty: a sheet never saved
    TextFormat format;
    Lines lines;
    friend bool operator==(const AutosaveRecord &, const AutosaveRecord &) = default;
};

// The reader's limit; the window writes no larger autosave, as it could never be offered back.
inline constexpr std::size_t MaxAutosaveBytes = MaxSheetFileBytes;

std::string encodeAutosave(const AutosaveRecord &record);

// Nothing when the bytes are no autosave this program wrote.
std::optional<AutosaveRecord> decodeAutosave(std::string_view bytes);

} // namespace melvora
