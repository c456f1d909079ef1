// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"
#include "transpose/chordline.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace melvora {

// The first line out of place in a sheet that is being edited. After an edit it judges again
// only the lines the edit can have changed (a line's kind depends on its neighbours, its
// position on the lines before it), so typing in a long sheet stays cheap.
class PlacementCheck {
public:
    // Forgets what it knew: the next answer judges the whole sheet.
    void reset();

    // Lines [first, first + removed) of the sheet were replaced by `added` lines.
    void linesReplaced(std::size_t first, std::size_t removed, std::size_t added);
    // The lines at rows, in order, were rewritten where they stand; the others kept their text.
    void linesRewritten(std::span<const int> rows);

    // The index of the first line out of place, or NoMisplacedLine; sheet is the text after
    // every edit told so far.
    std::size_t firstMisplaced(const Lines &sheet);

    // The first chord line (at a chord position) holding a token written like a chord that is
    // none ("SOI-") or a legend whose fingering plays another chord ("C# x32010"), or
    // NoMisplacedLine; meant for a sheet with no line out of place.
    std::size_t firstUnreadable(const Lines &sheet);

private:
    void noteEdit(std::size_t first, std::size_t removed, std::size_t added);
    // Each line's shape is kept until its text changes: after a chord command only the chord
    // lines are looked at again.
    LineShape shapeAt(const Lines &sheet, std::size_t index);
    std::size_t firstMisplacedIn(const Lines &sheet, std::size_t from, std::size_t to);

    struct Edit {
        std::size_t first = 0;
        std::size_t removed = 0;
        std::size_t added = 0;
    };

    bool m_known = false;
    std::size_t m_first = NoMisplacedLine; // while known
    bool m_pending = false;
    bool m_several = false;
    Edit m_edit;              // the one edit since the last answer
    std::size_t m_lowest = 0; // the first line any pending edit touched
    static constexpr std::uint8_t UnknownShape = 0xFF;
    static constexpr std::uint8_t UnreadableBit = 0x40; // beside a Chord shape
    std::vector<std::uint8_t> m_shapes;                 // while known
};

} // namespace melvora
