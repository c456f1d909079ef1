// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/placementcheck.h"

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
    m_several = m_pending;
    m_lowest = m_pending ? std::min(m_lowest, first) : first;
    m_edit = {first, removed, added};
    m_pending = true;
}

std::size_t PlacementCheck::firstMisplaced(const Lines &sheet)
{
    if (!m_known) {
        m_first = firstMisplacedLine(sheet);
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
        m_first = firstMisplacedLine(sheet, std::min(lowest, m_first));
        return m_first;
    }
    const Edit edit = m_edit;
    const bool shifted = (edit.added + edit.removed) % 2 == 1;
    if (shifted) {
        // Every later line changed position: look on until a line does not fit.
        m_first = firstMisplacedLine(sheet, lowest);
        return m_first;
    }
    // The lines after the edit kept their parity and their neighbours but the first of them.
    const std::size_t windowEnd = edit.first + edit.added + 1;
    const std::size_t found = firstMisplacedLineIn(sheet, lowest, windowEnd);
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
    m_first = firstMisplacedLine(sheet, windowEnd);
    return m_first;
}

} // namespace melvora
