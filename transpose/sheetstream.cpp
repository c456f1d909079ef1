// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/sheetstream.h"

#include "transpose/legend.h"

#include <algorithm>
#include <iterator>

namespace melvora {

namespace {

// Lines passed on together: often enough to keep little in memory, seldom enough to cost little.
constexpr std::size_t FlushLines = 1024;

} // namespace

bool SheetStream::canStream(std::span<const SheetCommand> commands)
{
    return std::all_of(commands.begin(), commands.end(), isChordCommand);
}

SheetStream::SheetStream(std::span<const SheetCommand> commands)
    : m_commands(commands.begin(), commands.end())
{
    std::size_t passes = 0;
    for (const SheetCommand &command : m_commands) {
        m_passes.push_back(chordPasses(command));
        passes += m_passes.back().size();
    }
    // A pass adds at most one line to pair the last and its two trims drop at most four: no
    // line further from the end than that is ever paired, dropped or moved.
    m_hold = 4 * passes + 4;
    m_held.reserve(FlushLines + m_hold + 1);
}

void SheetStream::judge(LineShape below)
{
    const std::size_t index = m_lines - 1;
    if (m_firstMisplaced == NoMisplacedLine) {
        const LineKind kind = kindOf(m_current, m_above, below);
        if (!fitsPosition(kind, index)) {
            m_firstMisplaced = index;
            m_firstMisplacedKind = kind;
        }
    }
    m_above = m_current;
    m_current = below;
}

void SheetStream::push(std::string line, Lines &out)
{
    std::string_view unreadable;
    const LineShape shape = lineShape(line, unreadable);
    if (!unreadable.empty() && m_lines % 2 == 0 && m_firstUnreadable == NoMisplacedLine) {
        m_firstUnreadable = m_lines;
        m_unreadable.assign(unreadable);
    }
    if (m_lines > 0)
        judge(shape);
    else
        m_current = shape;
    ++m_lines;
    m_held.push_back(std::move(line));
    if (m_held.size() >= FlushLines + m_hold)
        flush((m_held.size() - m_hold) & ~std::size_t(1), out);
}

void SheetStream::flush(std::size_t count, Lines &out)
{
    // The part's array is kept: a new one per flush makes the allocator sweep its small blocks.
    m_part.assign(std::make_move_iterator(m_held.begin()),
                  std::make_move_iterator(m_held.begin() + std::ptrdiff_t(count)));
    m_held.erase(m_held.begin(), m_held.begin() + std::ptrdiff_t(count));
    for (const std::vector<ChordOperation> &passes : m_passes)
        rewriteChordLines(m_part, passes);
    lookForStaleLegend(m_part, m_part.size());
    std::move(m_part.begin(), m_part.end(), std::back_inserter(out));
}

void SheetStream::lookForStaleLegend(const Lines &lines, std::size_t count)
{
    for (std::size_t i = 0; i < count && m_firstStale == NoMisplacedLine; i += 2) {
        if (const std::string_view legend = melvora::staleLegend(lines[i]); !legend.empty()) {
            m_firstStale = m_sent + i;
            m_stale.assign(legend);
        }
    }
    m_sent += count;
}

void SheetStream::finish(Lines &out)
{
    if (m_lines > 0)
        judge(LineShape::Empty);
    for (const SheetCommand &command : m_commands)
        runSheetCommand(m_held, command);
    lookForStaleLegend(m_held, m_held.size());
    std::move(m_held.begin(), m_held.end(), std::back_inserter(out));
    m_held.clear();
}

} // namespace melvora
