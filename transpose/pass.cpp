// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/pass.h"

#include "transpose/chordline.h"
#include "transpose/replaceall.h"
#include "transpose/tabs.h"
#include "transpose/workline.h"

namespace melvora {

void trimTrailingLines(Lines &lines)
{
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (!lines.empty() && lines.back() == " ")
        lines.pop_back();
}

namespace {

// Every " YY" goes, then every "YY" left becomes a blank. When the marker's "YY" is the line's
// only "Y", that comes down to trimming the end, without rebuilding the line twice.
void removeEndMarker(std::string &line, std::string &scratch)
{
    const std::size_t size = line.size();
    if (size >= 2 && line.find('Y') == size - 2 && line[size - 1] == 'Y') {
        if (size >= 3 && line[size - 3] == ' ')
            line.resize(size - 3);
        else
            line.replace(size - 2, 2, " ");
        return;
    }
    replaceAllInPlace(line, EndMarker, "", scratch);
    replaceAllInPlace(line, "YY", " ", scratch);
}

} // namespace

void chordLinePassInPlace(Lines &sheet, const ChordOperationFn &op)
{
    rewriteChordLines(sheet, op);
    if (sheet.size() % 2 == 1)
        sheet.emplace_back();
    trimTrailingLines(sheet);
    trimTrailingLines(sheet);
}

bool passKeepsLines(std::span<const std::string> sheet)
{
    // The last line is a lyric line then, which no pass rewrites.
    return sheet.size() % 2 == 0 && (sheet.empty() || (sheet.back() != "" && sheet.back() != " "));
}

void passChordLine(std::string_view line, const ChordOperationFn &op, PassScratch &scratch)
{
    WorkLine.assign(line);
    expandTabs(WorkLine);
    // A section name before the chords ("Strofa 2:") is no chord: keep it out of reach.
    const std::size_t label = leadingLabelLength(WorkLine);
    if (label > 0) {
        scratch.label.assign(WorkLine, 0, label);
        WorkLine.erase(0, label);
    }
    WorkLine.append(EndMarker);
    op(WorkLine);
    removeEndMarker(WorkLine, scratch.marker);
    if (label > 0)
        WorkLine.insert(0, scratch.label);
}

void rewriteChordLines(Lines &sheet, const ChordOperationFn &op)
{
    PassScratch scratch;
    const std::size_t n = sheet.size();
    for (std::size_t i = 0; i < n; i += 2) {
        passChordLine(sheet[i], op, scratch);
        sheet[i].assign(WorkLine);
    }
}

Lines chordLinePass(const Lines &sheet, const ChordOperationFn &op)
{
    Lines result;
    result.reserve(sheet.size() + 1);
    result = sheet;
    chordLinePassInPlace(result, op);
    return result;
}

} // namespace melvora
