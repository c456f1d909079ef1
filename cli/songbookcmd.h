// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "songbook/booklayout.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

// "melvora-cli songbook [OPTIONS] SONG|LIST [COMMAND...]...", as the command line parser found it.
struct SongbookRequest {
    // Songs (sheet files, catalogue codes) and lists of them, each song followed by its
    // commands, in order.
    std::vector<std::string> words;
    std::string output;    // empty: standard output
    std::string catalogue; // empty: the catalogue the program finds
    std::string title;     // empty: the first list's, else "Canzoniere"
    BookOptions options;
};

std::string_view songbookUsage();

// Reads every song, names every problem with its list line on err, and writes the PDF only when
// there is none (the exit status then 0, else 2). programFolder ends with "/".
int songbookMain(const SongbookRequest &request, const std::string &programFolder,
                 std::ostream &err);

} // namespace melvora
