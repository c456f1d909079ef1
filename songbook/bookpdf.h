// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "songbook/booklayout.h"
#include "songbook/booksong.h"
#include "text/result.h"

#include <string>

namespace melvora {

// Whether this program can draw PDF books, and why not when it cannot: drawing takes Qt, which a
// build without the windows lacks, and melvora-cli loads it only for a songbook.
Result<void> bookPdfReady();

// The book as the bytes of a PDF document: fonts embedded, text in reading order, the book's
// title as the document's. Runs without a display.
Result<std::string> bookPdf(const Book &book, const BookOptions &options);

// The module melvora-cli loads to draw a book, and what it exports.
inline constexpr const char *BookPdfModuleName = "melvora-songbook-pdf.so";
inline constexpr const char *BookPdfVersionSymbol = "melvoraBookPdfVersion";
inline constexpr const char *BookPdfSymbol = "melvoraBookPdf";
using BookPdfVersionFunction = const char *();
// False with the reason in error.
using BookPdfFunction = bool(const Book &book, const BookOptions &options, std::string &pdf,
                             std::string &error);

} // namespace melvora
