// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"

#include <optional>

namespace melvora {

// What "key" writes instead of the sheet: its key ("Sol maggiore"; in English "G major"), and
// with a capo mark the shapes it is played in. Nothing when the sheet has no chord.
std::optional<Lines> keyReport(const Lines &sheet, bool english);

// What "capo" writes: the sounding key, then one row per capo fret, best first, with the key of
// the shapes and how many of the song's chords start with an open fingering.
std::optional<Lines> capoReport(const Lines &sheet, bool english);

} // namespace melvora
