// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melvora {

// A place in the text: a line and a column counted in UTF-16 units, as the editor's users count.
struct TextPos {
    int line = 0;
    int column = 0;
    friend bool operator==(const TextPos &, const TextPos &) = default;
    friend auto operator<=>(const TextPos &, const TextPos &) = default;
};

// The lines of a sheet as UTF-8, the position index over them and the edit history, apart from
// any widget: the chord engine reads the lines as they stand and the history is tested without Qt.
class SheetBuffer {
public:
    using Lines = std::vector<std::string>;
    enum class EditKind { Other, Typing, Erasing };

    // Lines [first, first + removed) were replaced by `added` lines; the caret and anchor are
    // where the edit leaves them.
    struct Change {
        int first = 0;
        int removed = 0;
        int added = 0;
        TextPos caret;
        TextPos anchor;
        // When not empty, the only lines of the range that changed, in order.
        std::vector<int> rows;
    };
    // A line's new text; the line itself is still as it was.
    using LineRewrite = std::function<const std::string &(const std::string &line)>;

    // Enough for a hundred chord commands on a sheet of 40,000 lines, and a bound on any sheet.
    static constexpr std::size_t DefaultHistoryBudget = std::size_t(128) << 20;

    SheetBuffer();

    // The lines of a text as splitLines finds them, and an empty one after a final break, where
    // the caret can stand.
    static Lines blocksOf(std::string_view utf8);
    static int utf16Length(std::string_view line);

    // A text ending in a line break has one empty block more than lines.
    const Lines &blocks() const { return m_blocks; }
    int blockCount() const { return static_cast<int>(m_blocks.size()); }
    int lineCount() const;
    const std::string &block(int index) const { return m_blocks[std::size_t(index)]; }
    int blockLength(int index) const { return utf16Length(block(index)); }
    std::string text() const;
    std::string textBetween(TextPos from, TextPos to) const;
    // The widest line in character cells, kept as lines change rather than searched for.
    int widestColumns() const;

    TextPos clamp(TextPos pos) const;
    TextPos endPos() const;
    // Positions count UTF-16 units over the whole text, a line break counting one.
    TextPos posAt(int position) const;
    int positionOf(TextPos pos) const;

    // A new text with no history.
    void reset(Lines blocks);
    // Replaces the text between two places by a UTF-8 text; the caret goes after it. Typing and
    // erasing in one line join the step before them while the run lasts.
    Change replace(TextPos from, TextPos to, std::string_view utf8, EditKind kind, TextPos caret,
                   TextPos anchor);
    // Replaces the whole text in one step, keeping the caret's line and column as far as the new
    // text reaches. A text of as many lines keeps only the lines that changed.
    Change assign(Lines blocks, TextPos caret, TextPos anchor);

    // A command that rewrites lines where they stand, in one or more passes: one step of the
    // history keeping only the lines that changed, and nothing copied of the others.
    void beginRewrite(TextPos caret, TextPos anchor);
    // Lines first, first + stride, ... before end go through rewrite; nothing outside a rewrite.
    void rewriteLines(int first, int stride, int end, const LineRewrite &rewrite);
    Change endRewrite();
    // Every line the command changed goes back as it was; no step is kept.
    void cancelRewrite();
    bool isRewriting() const { return m_rewrite.has_value(); }

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // False when there was nothing to take back or to do again.
    bool undo(Change &change);
    bool redo(Change &change);
    void clearHistory();
    // The next typing starts a step of its own.
    void endTypingRun() { m_mergeTyping = false; }

    // The oldest steps go once the history holds more bytes than this; the newest always stays.
    void setHistoryBudget(std::size_t bytes);
    std::size_t historyBytes() const { return m_historyBytes; }
    int undoSteps() const { return static_cast<int>(m_undo.size()); }
    // Names the text as it stands in the history: undoing back to a text gives its stamp back,
    // and any other change gives a new one. A saved file compares it to tell unsaved changes.
    std::uint64_t stateStamp() const { return m_undo.empty() ? m_baseStamp : m_undo.back().stamp; }

private:
    // Lines [first, first + count) stand where `lines` stood before; applying it swaps them.
    // A step that kept only changed lines lists their indices in `rows` and their texts one
    // after another in `packed`, each ending at its entry of `ends`: a chord command on a long
    // sheet then costs its bytes, not a string object and an allocation per line.
    struct Edit {
        int first = 0;
        int count = 0;
        Lines lines;
        std::vector<int> rows;
        std::string packed;
        std::vector<std::size_t> ends;
        bool sparse = false;
        TextPos caretBefore, anchorBefore, caretAfter;
        EditKind kind = EditKind::Other;
        std::size_t bytes = 0;
        std::uint64_t stamp = 0; // of the text this step leads to
    };

    Change apply(Edit &edit, bool undoing);
    void push(Edit edit);
    void trimHistory();
    static std::size_t bytesOf(const Edit &edit);
    std::size_t byteOffset(int line, int column) const;
    void invalidateFrom(int line) const;
    void ensureStarts() const;
    void forget(std::string_view line);
    void count(std::string_view line);
    void recountWidths();

    Lines m_blocks{std::string()};
    mutable std::vector<int> m_starts; // position of each line, valid up to m_startsValid
    mutable int m_startsValid = 0;
    std::map<int, int> m_widths; // lines of each width in cells
    std::deque<Edit> m_undo;
    std::deque<Edit> m_redo;
    std::size_t m_historyBytes = 0; // of both stacks
    std::size_t m_budget = DefaultHistoryBudget;
    bool m_mergeTyping = false;
    std::uint64_t m_nextStamp = 1;
    std::uint64_t m_baseStamp = 0; // of the text before the oldest step kept
    // The step of a rewrite under way, and which lines it has kept.
    std::optional<Edit> m_rewrite;
    std::vector<bool> m_rewritten;
    int m_rewritePasses = 0;
};

} // namespace melvora
