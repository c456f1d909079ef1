// SPDX-License-Identifier: GPL-3.0-or-later
// A build without Qt: the book's list and layout still work, its PDF cannot be drawn.
#include "songbook/bookpdf.h"

namespace melvora {

namespace {

Error unavailable()
{
    return {ErrorKind::Other, "this melvora-cli is built without Qt and writes no PDF", {}};
}

} // namespace

Result<void> bookPdfReady()
{
    return unavailable();
}

Result<std::string> bookPdf(const Book &, const BookOptions &)
{
    return unavailable();
}

} // namespace melvora
