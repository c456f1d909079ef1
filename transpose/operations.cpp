// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/operations.h"

#include "transpose/chord.h"
#include "transpose/pass.h"
#include "transpose/workline.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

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

// What a command's passes must do to a chord, whatever its chains write: the pitch they move it
// by, the notation and the accidentals it ends in.
struct Expected {
    int semitones = 0;
    std::optional<NoteNaming> naming; // none: the chord's own
    int accidentals = 0;              // 1 sharps, -1 flats, 0 as written
    char minorSign = 0;               // '-' or 'm' after a minor sign pass, 0 as written
};

Expected expectedOf(std::span<const ChordOperation> passes)
{
    Expected expected;
    for (const ChordOperation op : passes) {
        switch (op) {
        case ChordOperation::SemitoneUp:
        case ChordOperation::SemitoneDown:
            expected.semitones += op == ChordOperation::SemitoneUp ? 1 : -1;
            // The semitone chains write what they raise or lower with sharps.
            expected.accidentals = 1;
            break;
        case ChordOperation::EnglishToItalian:
            expected.naming = NoteNaming::Italian;
            break;
        case ChordOperation::ItalianToEnglish:
            expected.naming = NoteNaming::English;
            break;
        case ChordOperation::FlatToSharp:
            expected.accidentals = 1;
            break;
        case ChordOperation::SharpToFlat:
            expected.accidentals = -1;
            break;
        case ChordOperation::MinorToDash:
            expected.minorSign = '-';
            break;
        case ChordOperation::DashToMinor:
            expected.minorSign = 'm';
            break;
        }
    }
    return expected;
}

int moved(int pitch, int semitones)
{
    return ((pitch + semitones) % 12 + 12) % 12;
}

// Whether the chains' name is the chord moved as the passes move it: the same kind and bass, the
// root and bass by the pitch, in the notation and accidentals the passes write.
bool renamedRight(const ChordToken &was, std::string_view name, const Expected &expected)
{
    const std::optional<ChordToken> now = parseChordToken(name);
    if (!now || now->tones != was.tones || now->bass.has_value() != was.bass.has_value())
        return false;
    if (now->root.naming != expected.naming.value_or(was.root.naming))
        return false;
    if (now->root.pitch() != moved(was.root.pitch(), expected.semitones))
        return false;
    if (was.bass && now->bass->pitch() != moved(was.bass->pitch(), expected.semitones))
        return false;
    // A sign pass that left a sign it should have turned; "Cb" and "E#" may stay, their other
    // spelling being no sign at all.
    if (expected.accidentals == 0 || expected.semitones != 0)
        return true;
    const auto respelled = [&expected](const NoteName &note) {
        const char unwanted = expected.accidentals > 0 ? 'b' : '#';
        return note.accidental != unwanted ||
               noteName(note.pitch(), expected.accidentals < 0, NoteNaming::English).size() == 1;
    };
    return respelled(now->root) && (!now->bass || respelled(*now->bass));
}

// A note moved by pitch, spelled as the passes write it, in the case the chord wrote it.
std::string movedNote(const NoteName &note, const Expected &expected)
{
    const NoteNaming naming = expected.naming.value_or(note.naming);
    NameCase nameCase = note.nameCase;
    if (naming != note.naming || nameCase == NameCase::Mixed)
        nameCase = naming == NoteNaming::English ? NameCase::Upper : NameCase::Capitalised;
    const bool flats =
        expected.accidentals < 0 || (expected.accidentals == 0 && note.accidental == 'b');
    return noteName(moved(note.pitch(), expected.semitones), flats, naming, nameCase);
}

// A chord the chains do not know (they garble "Cmi7" into "CF#7", leave "Cno3" where it was):
// its root and bass move by pitch and the rest stays as written.
std::string movedByPitch(const ChordToken &was, const Expected &expected)
{
    std::string name = movedNote(was.root, expected);
    std::string_view suffix = was.suffix;
    // The minor sign written the other way: "Dmin" as "D-", "Mi-7" as "Mim7".
    if (expected.minorSign != 0 && hasTone(was.tones, 3)) {
        std::string_view sign;
        for (std::string_view spelling : {"minor", "min", "mi", "m", "-"}) {
            if (suffix.starts_with(spelling) && !suffix.starts_with("maj")) {
                sign = spelling;
                break;
            }
        }
        if (!sign.empty()) {
            name += expected.minorSign;
            suffix.remove_prefix(sign.size());
        }
    }
    name += suffix;
    if (was.bass)
        name += "/" + movedNote(*was.bass, expected);
    return name;
}

void checkName(std::string_view chord, std::string &name, const Expected &expected)
{
    const std::optional<ChordToken> was = parseChordToken(chord);
    if (!was || renamedRight(*was, name, expected))
        return;
    name = movedByPitch(*was, expected);
    // "C#o7" a semitone up is no "Do7", which reads as the Italian C7: the kind by its name.
    const ChordKind *kind = kindOf(was->tones);
    if (!renamedRight(*was, name, expected) && kind) {
        ChordToken named = *was;
        named.suffix = kind->name;
        name = movedByPitch(named, expected);
    }
}

// Each chord's name after the passes, worked out once per chord: the chains' name when it is the
// chord moved right, else the chord moved by pitch. One slot per hash, so memory stays fixed.
class CommandNames {
public:
    explicit CommandNames(std::span<const ChordOperation> passes)
        : m_passes(passes.begin(), passes.end()), m_expected(expectedOf(passes))
    {
    }

    std::string_view name(std::string_view chord)
    {
        if (chord.size() > KeyBytes) {
            work(chord, m_unkept);
            return m_unkept;
        }
        std::uint32_t hash = 2166136261u;
        for (const char c : chord)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        Slot &slot = m_slots[(hash ^ hash >> 15) & (SlotCount - 1)];
        if (!slot.used || slot.key != chord) {
            slot.used = true;
            slot.key.assign(chord);
            work(chord, slot.name);
        }
        return slot.name;
    }

private:
    void work(std::string_view chord, std::string &name)
    {
        renameThrough(m_passes, chord, name);
        checkName(chord, name, m_expected);
    }

    static constexpr std::size_t KeyBytes = 32;
    static constexpr std::size_t SlotCount = 4096;
    struct Slot {
        std::string key;
        std::string name;
        bool used = false;
    };
    std::vector<ChordOperation> m_passes;
    Expected m_expected;
    std::vector<Slot> m_slots = std::vector<Slot>(SlotCount);
    std::string m_unkept;
};

ChordRename renamerFor(std::span<const ChordOperation> passes)
{
    auto names = std::make_shared<CommandNames>(passes);
    return [names](std::string_view chord, std::string &) { return names->name(chord); };
}

ChordLineRewriter rewriterFor(std::span<const ChordOperation> passes)
{
    const std::vector<ChordOperation> english = englishChordPasses(passes);
    return ChordLineRewriter(renamerFor(passes),
                             english.empty() ? ChordRename() : renamerFor(english));
}

} // namespace

std::string checkedName(std::string_view chord, std::string chainName,
                        std::span<const ChordOperation> passes)
{
    checkName(chord, chainName, expectedOf(passes));
    return chainName;
}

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
