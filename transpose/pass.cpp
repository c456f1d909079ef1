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

Lines chordLinePass(const Lines &sheet, const ChordOperationFn &op)
{
    Lines result;
    result.reserve(sheet.size() + 1);
    std::string scratch;
    const std::size_t n = sheet.size();
    for (std::size_t i = 0; i < n; i += 2) {
        WorkLine.assign(sheet[i]);
        expandTabs(WorkLine);
        WorkLine.append(EndMarker);
        op(WorkLine);
        replaceAllInPlace(WorkLine, EndMarker, "", scratch);
        replaceAllInPlace(WorkLine, "YY", " ", scratch);
        result.push_back(WorkLine);
        result.push_back(i + 1 < n ? sheet[i + 1] : std::string());
    }
    trimTrailingLines(result);
    trimTrailingLines(result);
    return result;
}
