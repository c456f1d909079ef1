#pragma once

#include <string>
#include <string_view>
#include <vector>

using Lines = std::vector<std::string>;

// A line break at the very end ends the last line and opens no further one; "" has no lines.
// A line ends at "\n"; the "\r"s right before it belong to the break.
Lines splitLines(std::string_view text);

// Each line followed by "\n", so splitLines(joinLines(x)) == x.
std::string joinLines(const Lines &lines);
