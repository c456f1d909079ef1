// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/result.h"

#include <cstddef>
#include <string>

namespace melvora {

// Why a song cannot go into the book, in the window's words and in melvora-cli's.
struct BookProblem {
    std::size_t line = 0; // of the list file, from 1; 0 for a song named otherwise
    std::string entry;    // the song's path or code as written; empty for the line as a whole
    std::string italian;
    std::string english;
    friend bool operator==(const BookProblem &, const BookProblem &) = default;
};

// "Riga 4: canti/pace.txt: il file o la cartella non esiste"
std::string problemItalian(const BookProblem &problem);
// "canzoniere.txt:4: canti/pace.txt: No such file or directory"; the list's name stands first
// when the song came from a list.
std::string problemEnglish(const BookProblem &problem, const std::string &listName);

// A failed read in melvora-cli's words: "No such file or directory", "not a text file".
std::string englishReason(const Error &error);

} // namespace melvora
