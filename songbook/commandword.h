// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "transpose/sheetcommands.h"

#include <string>
#include <string_view>
#include <vector>

namespace melvora {

// A chord command as melvora-cli and a songbook's list write it: a word of the command table
// ("up", "align"), "up:N", "down:N", "up:N:eng", "down:N:eng" (N from 1 to 10), "to-key:KEY",
// "to-key:KEY:eng" and "capo:N" (0 to MaxCapoFret). Empty when the word is none of them; error
// then says why when the word is one of them with a value that cannot be.
std::vector<SheetCommand> parseCommandWord(std::string_view word, std::string &error);

// What is wrong with a word that names a command with a value that cannot be.
enum class CommandWordFault { None, StepCount, CapoFret, KeyName };
std::vector<SheetCommand> parseCommandWord(std::string_view word, CommandWordFault &fault);
// The fault in melvora-cli's words and in the window's.
std::string commandWordFaultEnglish(CommandWordFault fault, std::string_view word);
std::string commandWordFaultItalian(CommandWordFault fault, std::string_view word);

} // namespace melvora
