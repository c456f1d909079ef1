#include "pass.h"

#include "replaceall.h"
#include "tabs.h"
#include "workline.h"

void trimTrailingLines(Lines &lines)
{
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (!lines.empty() && lines.back() == " ")
        lines.pop_back();
}

void chordLinePassInPlace(Lines &sheet, const ChordOperationFn &op)
{
    std::string scratch;
    const std::size_t n = sheet.size();
    for (std::size_t i = 0; i < n; i += 2) {
        WorkLine.assign(sheet[i]);
        expandTabs(WorkLine);
        WorkLine.append(EndMarker);
        op(WorkLine);
        replaceAllInPlace(WorkLine, EndMarker, "", scratch);
        replaceAllInPlace(WorkLine, "YY", " ", scratch);
        sheet[i].assign(WorkLine);
    }
    if (n % 2 == 1)
        sheet.emplace_back();
    trimTrailingLines(sheet);
    trimTrailingLines(sheet);
}

Lines chordLinePass(const Lines &sheet, const ChordOperationFn &op)
{
    Lines result;
    result.reserve(sheet.size() + 1);
    result = sheet;
    chordLinePassInPlace(result, op);
    return result;
}
