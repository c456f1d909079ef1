// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/commandline.h"
#include "files/filereader.h"
#include "text/lines.h"

#include <functional>
#include <iosfwd>

namespace melvora {

// A command chain that starts with from-chordpro or ends with to-chordpro: in is read whole and
// decoded, runCommands gets the sheet between the conversions (and returns false, having said
// why, when nothing is to be written), and the result is written in the encoding and line ends it
// came in, through the one writer. Returns the exit status; a failure is told on err.
int chordProMain(const CommandLine &line, InputFile &in,
                 const std::function<bool(Lines &)> &runCommands, std::ostream &err);

} // namespace melvora
