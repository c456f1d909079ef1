// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/lines.h"
#include "transpose/chordline.h"
#include "transpose/sheetcommands.h"

#include <span>
#include <vector>

namespace melvora {

// Chord commands over a sheet that arrives line by line. A line goes out as soon as no later line
// can change it, so a sheet of any length is never held whole, and the lines come out exactly as
// runSheetCommand over the whole sheet gives them: only the last lines, which the end-of-sheet
// pairing and trims may reach, wait for the end.
class SheetStream {
public:
    // Whether every command is a chord command, the kind that can run this way.
    static bool canStream(std::span<const SheetCommand> commands);

    explicit SheetStream(std::span<const SheetCommand> commands);

    // Appends to out the lines that are final once line is added.
    void push(std::string line, Lines &out);
    // Appends the rest.
    void finish(Lines &out);

    // The first line of the sheet as it came in that does not fit its position, as
    // firstMisplacedLine would find it; NoMisplacedLine while none is known.
    std::size_t firstMisplaced() const { return m_firstMisplaced; }
    // Its kind, judged with its neighbours, once firstMisplaced() is known.
    LineKind firstMisplacedKind() const { return m_firstMisplacedKind; }
    // The first chord line holding a token written like a chord that is none, and that token;
    // NoMisplacedLine while none is known.
    std::size_t firstUnreadable() const { return m_firstUnreadable; }
    const std::string &unreadable() const { return m_unreadable; }
    // The first chord line that goes out with a legend whose fingering plays another chord (a
    // chord the table has no fingering for keeps its old one), and that legend.
    std::size_t firstStaleLegend() const { return m_firstStale; }
    const std::string &staleLegend() const { return m_stale; }

private:
    void flush(std::size_t count, Lines &out);
    void lookForStaleLegend(const Lines &lines, std::size_t count);
    void judge(LineShape below);

    std::vector<SheetCommand> m_commands;
    std::vector<std::vector<ChordOperation>> m_passes; // each command's, laid out once each
    std::size_t m_hold = 0; // lines the trims of every pass together may reach
    Lines m_held;           // starts on a chord line of the sheet
    Lines m_part;           // the lines of a flush while the passes run

    std::size_t m_lines = 0;
    LineShape m_above = LineShape::Empty;
    LineShape m_current = LineShape::Empty;
    std::size_t m_firstMisplaced = NoMisplacedLine;
    LineKind m_firstMisplacedKind = LineKind::Empty;
    std::size_t m_firstUnreadable = NoMisplacedLine;
    std::string m_unreadable;
    std::size_t m_sent = 0; // lines gone out
    std::size_t m_firstStale = NoMisplacedLine;
    std::string m_stale;
};

} // namespace melvora
