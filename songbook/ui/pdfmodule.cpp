// SPDX-License-Identifier: GPL-3.0-or-later
// What melvora-cli finds in the module it loads to draw a book.
#include "songbook/bookpdf.h"

#include "melvoraversion.h"

#define MELVORA_EXPORT extern "C" __attribute__((visibility("default")))

MELVORA_EXPORT const char *melvoraBookPdfVersion()
{
    return melvora::MelvoraVersion;
}

MELVORA_EXPORT bool melvoraBookPdf(const melvora::Book &book, const melvora::BookOptions &options,
                                   std::string &pdf, std::string &error)
{
    melvora::Result<std::string> drawn = melvora::bookPdf(book, options);
    if (!drawn) {
        error = drawn.error().message;
        return false;
    }
    pdf = std::move(*drawn);
    return true;
}
