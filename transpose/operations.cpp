// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/operations.h"

#include "transpose/pass.h"
#include "transpose/workline.h"

#include <array>
#include <memory>

namespace melvora {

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

namespace {

ChainRunner &runnerFor(ChordOperation op)
{
    // One per operation and thread, kept: a streamed sheet comes in parts, its chords do not
    // change.
    thread_local std::array<std::unique_ptr<ChainRunner>,
                            static_cast<std::size_t>(ChordOperation::SharpToFlat) + 1>
        runners;
    std::unique_ptr<ChainRunner> &runner = runners.at(static_cast<std::size_t>(op));
    if (!runner)
        runner = std::make_unique<ChainRunner>(chainFor(op));
    return *runner;
}

} // namespace

void applyOperation(ChordOperation op, std::string &line)
{
    runnerFor(op).run(line);
}

void runPass(Lines &sheet, ChordOperation op)
{
    ChainRunner &runner = runnerFor(op);
    chordLinePassInPlace(sheet, [&runner](std::string &line) { runner.run(line); });
}

ChordLinePass::ChordLinePass(ChordOperation op)
    : m_op([&runner = runnerFor(op)](std::string &line) { runner.run(line); })
{
}

const std::string &ChordLinePass::operator()(const std::string &line)
{
    passChordLine(line, m_op, m_scratch);
    return WorkLine;
}

void rewriteChordLines(Lines &lines, ChordOperation op)
{
    ChainRunner &runner = runnerFor(op);
    rewriteChordLines(lines, [&runner](std::string &line) { runner.run(line); });
}

} // namespace melvora
