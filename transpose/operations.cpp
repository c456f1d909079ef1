// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/operations.h"

#include "transpose/pass.h"
#include "transpose/workline.h"

#include <array>
#include <cstdint>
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

// One slot per hash: a new chord takes the place of the one it collides with, so the memory
// stays fixed whatever the sheet.
class NameMemo {
public:
    explicit NameMemo(ChordOperation op) : m_runner(runnerFor(op)) {}

    const std::string &name(std::string_view chord)
    {
        const auto run = [this](std::string_view text, std::string &name) {
            renameChord(
                text, [this](std::string &line) { m_runner.run(line); }, name);
        };
        if (chord.size() > KeyBytes) {
            run(chord, m_unkept);
            return m_unkept;
        }
        std::uint32_t hash = 2166136261u;
        for (const char c : chord)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        Slot &slot = m_slots[(hash ^ hash >> 15) & (SlotCount - 1)];
        if (!slot.used || slot.key != chord) {
            slot.used = true;
            slot.key.assign(chord);
            run(chord, slot.name);
        }
        return slot.name;
    }

private:
    // Longer pieces are rare and would make the memo's memory depend on the input.
    static constexpr std::size_t KeyBytes = 32;
    static constexpr std::size_t SlotCount = 4096;
    struct Slot {
        std::string key;
        std::string name;
        bool used = false;
    };
    ChainRunner &m_runner;
    std::vector<Slot> m_slots = std::vector<Slot>(SlotCount);
    std::string m_unkept;
};

NameMemo &memoFor(ChordOperation op)
{
    thread_local std::array<std::unique_ptr<NameMemo>,
                            static_cast<std::size_t>(ChordOperation::SharpToFlat) + 1>
        memos;
    std::unique_ptr<NameMemo> &memo = memos.at(static_cast<std::size_t>(op));
    if (!memo)
        memo = std::make_unique<NameMemo>(op);
    return *memo;
}

} // namespace

void applyOperation(ChordOperation op, std::string &line)
{
    runnerFor(op).run(line);
}

void renameThrough(std::span<const ChordOperation> passes, std::string_view chord,
                   std::string &name)
{
    if (passes.empty()) {
        name.assign(chord);
        return;
    }
    name.assign(memoFor(passes.front()).name(chord));
    for (const ChordOperation op : passes.subspan(1))
        name.assign(memoFor(op).name(name));
}

namespace {

ChordRename renamerFor(std::span<const ChordOperation> passes)
{
    if (passes.size() == 1) {
        return [op = passes.front()](std::string_view chord, std::string &) {
            return std::string_view(memoFor(op).name(chord));
        };
    }
    return [passes = std::vector<ChordOperation>(passes.begin(), passes.end())](
               std::string_view chord, std::string &name) {
        renameThrough(passes, chord, name);
        return std::string_view(name);
    };
}

ChordLineRewriter rewriterFor(std::span<const ChordOperation> passes)
{
    const std::vector<ChordOperation> english = englishChordPasses(passes);
    return ChordLineRewriter(renamerFor(passes),
                             english.empty() ? ChordRename() : renamerFor(english));
}

} // namespace

std::vector<ChordOperation> englishChordPasses(std::span<const ChordOperation> passes)
{
    auto isSemitone = [](ChordOperation op) {
        return op == ChordOperation::SemitoneUp || op == ChordOperation::SemitoneDown;
    };
    // Semitone passes, then perhaps the sign passes that spell a key: the signs read English
    // letters themselves, the semitones only through Italian.
    const auto signs = std::find_if_not(passes.begin(), passes.end(), isSemitone);
    const bool spelling = std::all_of(signs, passes.end(), [](ChordOperation op) {
        return op == ChordOperation::FlatToSharp || op == ChordOperation::SharpToFlat;
    });
    if (signs == passes.begin() || !spelling)
        return {};
    std::vector<ChordOperation> english{ChordOperation::EnglishToItalian};
    english.insert(english.end(), passes.begin(), signs);
    english.push_back(ChordOperation::ItalianToEnglish);
    english.insert(english.end(), signs, passes.end());
    return english;
}

void runPass(Lines &sheet, ChordOperation op)
{
    runPasses(sheet, std::span(&op, 1));
}

void runPasses(Lines &sheet, std::span<const ChordOperation> passes)
{
    rewriteChordLines(sheet, passes);
    pairAndTrim(sheet, passes.size());
}

void rewriteChordLines(Lines &lines, std::span<const ChordOperation> passes)
{
    if (passes.empty())
        return;
    ChordLineRewriter rewrite = rewriterFor(passes);
    rewriteChordLines(lines, rewrite);
}

ChordLinePass::ChordLinePass(std::span<const ChordOperation> passes)
    : m_rewrite(rewriterFor(passes))
{
}

} // namespace melvora
