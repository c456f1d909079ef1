// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "songbook/booklayout.h"
#include "songbook/booksong.h"

#include <QString>

class QPagedPaintDevice;

namespace melvora {

// The device takes the book's paper, its margins and, for a PDF, the book's title.
void setUpBookDevice(QPagedPaintDevice &device, const BookOptions &options, const QString &title);

// Lays the book out for the device's page and draws it, one page after another: the cover, the
// contents with dot leaders, each song (title, author, key and capo, chord diagrams, chord lines
// in bold and colour over the lyrics, all in one monospaced size), the alphabetical index and a
// number at the foot of every page. False when the painter could not start.
bool paintBook(QPagedPaintDevice &device, const Book &book, const BookOptions &options,
               BookLayout *laidOut = nullptr);

} // namespace melvora
