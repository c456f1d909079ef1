// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/operations.h"

#include "transpose/pass.h"
#include "transpose/workline.h"

Chain chainFor(ChordOperation op)
{
    switch (op) {
    case ChordOperation::SemitoneUp:
        return semitoneUpChain();
    case ChordOperation::SemitoneDown:
        return semitoneDownChain();
    case ChordOperation::EnglishToItalian:
        return englishToItalianChain();
    case ChordOperation::ItalianToEnglish:
        return italianToEnglishChain();
    case ChordOperation::MinorToDash:
        return minorToDashChain();
    case ChordOperation::DashToMinor:
        return dashToMinorChain();
    case ChordOperation::FlatToSharp:
        return flatToSharpChain();
    case ChordOperation::SharpToFlat:
        return sharpToFlatChain();
    }
    return {};
}

void applyOperation(ChordOperation op, std::string &line)
{
    runChain(line, chainFor(op));
}

void runPass(Lines &sheet, ChordOperation op)
{
    const Chain chain = chainFor(op);
    chordLinePassInPlace(sheet, [chain](std::string &line) { runChain(line, chain); });
}

ChordLinePass::ChordLinePass(ChordOperation op)
    : m_op([chain = chainFor(op)](std::string &line) { runChain(line, chain); })
{
}

const std::string &ChordLinePass::operator()(const std::string &line)
{
    passChordLine(line, m_op, m_scratch);
    return WorkLine;
}

void rewriteChordLines(Lines &lines, ChordOperation op)
{
    const Chain chain = chainFor(op);
    rewriteChordLines(lines, [chain](std::string &line) { runChain(line, chain); });
}
