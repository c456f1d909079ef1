// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace melvora {

// Where the count scan met its invalid count: the song's title and the line, counted from 1.
struct CountErrorPlace {
    std::string title;
    std::size_t line = 0;

    bool operator==(const CountErrorPlace &) const = default;
};

// Reads the file as the count scan does and tells where its first invalid count stands; nothing
// when every count is valid or the file cannot be read.
std::optional<CountErrorPlace> invalidCountPlace(const std::string &path);

} // namespace melvora
