// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/placementcheck.h"

#include "transpose/legend.h"

#include <algorithm>

namespace melvora {

void PlacementCheck::reset()
{
    m_known = false;
    m_pending = false;
    m_several = false;
}

void PlacementCheck::linesReplaced(std::size_t first, std::size_t removed, std::size_t added)
{
    if (!m_known)
        return;
    const std::size_t from = std::min(first, m_shapes.size());
    const std::size_t gone = std::min(removed, m_shapes.size() - from);
    const auto at = m_shapes.begin() + static_cast<std::ptrdiff_t>(from);
    m_shapes.insert(m_shapes.erase(at, at + static_cast<std::ptrdiff_t>(gone)), added,
                    UnknownShape);
    noteEdit(first, removed, added);
}

void PlacementCheck::linesRewritten(std::span<const int> rows)
{
    if (!m_known || rows.empty())
        return;
    for (const int row : rows) {
        if (row >= 0 && std::size_t(row) < m_shapes.size())
            m_shapes[std::size_t(row)] = UnknownShape;
    }
    const std::size_t span = std::size_t(rows.back() - rows.front() + 1);
    noteEdit(std::size_t(rows.front()), span, span);
}

LineShape PlacementCheck::shapeAt(const Lines &sheet, std::size_t index)
{
    std::uint8_t &shape = m_shapes[index];
    if (shape == UnknownShape) {
        std::string_view unreadable;
        shape = static_cast<std::uint8_t>(lineShape(sheet[index], unreadable));
        // A legend whose fingering plays another chord is for the player to look at too.
        if (!unreadable.empty() ||
            (shape == std::uint8_t(LineShape::Chord) && !staleLegend(sheet[index]).empty()))
            shape |= UnreadableBit;
    }
    return static_cast<LineShape>(shape & ~UnreadableBit);
}

std::size_t PlacementCheck::firstUnreadable(const Lines &sheet)
{
    if (!m_known || m_shapes.size() != sheet.size())
        firstMisplaced(sheet);
    for (std::size_t i = 0; i < sheet.size(); i += 2) {
        shapeAt(sheet, i);
        if (m_shapes[i] & UnreadableBit)
            return i;
    }
    return NoMisplacedLine;
}

std::size_t PlacementCheck::firstMisplacedIn(const Lines &sheet, std::size_t from, std::size_t to)
{
    to = std::min(to, sheet.size());
    if (from >= to)
        return NoMisplacedLine;
    LineShape above = from > 0 ? shapeAt(sheet, from - 1) : LineShape::Empty;
    LineShape current = shapeAt(sheet, from);
    for (std::size_t i = from; i < to; ++i) {
        const LineShape below = i + 1 < sheet.size() ? shapeAt(sheet, i + 1) : LineShape::Empty;
        if (!fitsPosition(kindOf(current, above, below), i))
            return i;
        above = current;
        current = below;
    }
    return NoMisplacedLine;
}

void PlacementCheck::noteEdit(std::size_t first, std::size_t removed, std::size_t added)
{
    m_several = m_pending;
    m_lowest = m_pending ? std::min(m_lowest, first) : first;
    m_edit = {first, removed, added};
    m_pending = true;
}

std::size_t PlacementCheck::firstMisplaced(const Lines &sheet)
{
    if (m_known && m_shapes.size() != sheet.size()) {
        // Told of edits that do not add up to this sheet: judge it afresh.
        m_known = false;
    }
    if (!m_known) {
        m_shapes.assign(sheet.size(), UnknownShape);
        m_first = firstMisplacedIn(sheet, 0, sheet.size());
        m_known = true;
        m_pending = false;
        return m_first;
    }
    if (!m_pending)
        return m_first;
    m_pending = false;
    const bool several = m_several;
    m_several = false;

    // A line is judged with the one above it, so an edit can change the line before it too.
    const std::size_t lowest = m_lowest > 0 ? m_lowest - 1 : 0;
    // Everything before the first misplaced line fitted; what lies before the edit still does.
    if (m_first != NoMisplacedLine && m_first < lowest)
        return m_first;
    if (several) {
        m_first = firstMisplacedIn(sheet, std::min(lowest, m_first), sheet.size());
        return m_first;
    }
    const Edit edit = m_edit;
    const bool shifted = (edit.added + edit.removed) % 2 == 1;
    if (shifted) {
        // Every later line changed position: look on until a line does not fit.
        m_first = firstMisplacedIn(sheet, lowest, sheet.size());
        return m_first;
    }
    // The lines after the edit kept their parity and their neighbours but the first of them.
    const std::size_t windowEnd = edit.first + edit.added + 1;
    const std::size_t found = firstMisplacedIn(sheet, lowest, windowEnd);
    if (found != NoMisplacedLine) {
        m_first = found;
        return m_first;
    }
    if (m_first == NoMisplacedLine)
        return m_first;
    // The old first misplaced line lay after the edit's reach: it moved with the lines.
    const std::size_t oldWindowEnd = edit.first + edit.removed + 1;
    if (m_first >= oldWindowEnd) {
        m_first = m_first - edit.removed + edit.added;
        return m_first;
    }
    m_first = firstMisplacedIn(sheet, windowEnd, sheet.size());
    return m_first;
}

} // namespace melvora
