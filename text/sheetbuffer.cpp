// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/sheetbuffer.h"

#include "text/lines.h"
#include "text/utf8.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace melvora {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; byteOffset skips them so that each step moves
// over one whole character.
bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// A lead of 0xF0 or above starts a four-byte character beyond the BMP, which takes two UTF-16
// units as a surrogate pair; every other lead takes one.
int unitsOf(unsigned char lead)
{
    return lead >= 0xF0 ? 2 : 1;
}

// Replaces [first, first + count) with the given lines; the lines taken out come back.
SheetBuffer::Lines splice(SheetBuffer::Lines &blocks, int first, int count,
                          SheetBuffer::Lines lines)
{
    const auto from = blocks.begin() + first;
    // When the whole buffer is replaced, the two vectors are swapped, so the old blocks come back
    // without moving any line.
    if (first == 0 && count == static_cast<int>(blocks.size())) {
        std::swap(blocks, lines);
        return lines;
    }
    // With equal counts, the lines are exchanged in place; lines then holds the old ones, and the
    // lines after them never shift.
    if (count == static_cast<int>(lines.size())) {
        std::swap_ranges(from, from + count, lines.begin());
        return lines;
    }
    // Otherwise the old lines are moved out before the erase, and the insert shifts every line
    // after the range.
    SheetBuffer::Lines removed(std::make_move_iterator(from),
                               std::make_move_iterator(from + count));
    const auto at = blocks.erase(from, from + count);
    blocks.insert(at, std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    return removed;
}

std::size_t heapBytes(const std::string &s)
{
    // Short lines live inside the string object itself.
    static const std::size_t inPlace = std::string().capacity();
    // Only heap storage is counted, with one byte for the terminator. For example, if an empty
    // string holds 15 in place, a 10-byte line costs 0 and a line with capacity 100 costs 101.
    return s.capacity() > inPlace ? s.capacity() + 1 : 0;
}

} // namespace

SheetBuffer::SheetBuffer()
{
    recountWidths();
}

// splitLines drops the empty line after a final break and gives nothing for "", but the buffer
// needs a block there for the caret: "a\n" gives {"a",""} and "" gives {""}.
SheetBuffer::Lines SheetBuffer::blocksOf(std::string_view utf8)
{
    Lines blocks = splitLines(utf8);
    if (blocks.empty() || endsWithLineBreak(utf8))
        blocks.emplace_back();
    return blocks;
}

int SheetBuffer::utf16Length(std::string_view line)
{
    return static_cast<int>(melvora::utf16Length(line));
}

int SheetBuffer::lineCount() const
{
    // An empty last block, the place after a final break, is no line: {"a",""} counts 1 and {""}
    // counts 0.
    return blockCount() - (m_blocks.back().empty() ? 1 : 0);
}

std::string SheetBuffer::text() const
{
    // The size is one separator between each pair of blocks plus their bytes; the blocks are
    // joined by LF with none at the end, so a final empty block yields the final break.
    std::size_t size = m_blocks.size() - 1;
    for (const std::string &b : m_blocks)
        size += b.size();
    std::string result;
    result.reserve(size);
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        if (i > 0)
            result += '\n';
        result += m_blocks[i];
    }
    return result;
}

// Walks whole characters and counts UTF-16 units until the next character would pass column. For
// "a😀b" at column 2, the emoji would reach 3, so 1 is returned; column 3 gives 5, and any column
// past the end gives the line's size.
std::size_t SheetBuffer::byteOffset(int line, int column) const
{
    const std::string &s = block(line);
    int units = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // A column inside a surrogate pair means the whole character, never half of it.
        if (units + unitsOf(lead) > column)
            break;
        units += unitsOf(lead);
        ++i;
        while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i])))
            ++i;
    }
    return i;
}

std::string SheetBuffer::textBetween(TextPos from, TextPos to) const
{
    // Both ends are clamped first; a reversed or empty range gives "", and unlike replace the ends
    // are not swapped.
    from = clamp(from);
    to = clamp(to);
    if (!(from < to))
        return {};
    const std::size_t start = byteOffset(from.line, from.column);
    const std::size_t stop = byteOffset(to.line, to.column);
    if (from.line == to.line)
        return block(from.line).substr(start, stop - start);
    // Across lines: the rest of the first line, every middle line whole, then the start of the
    // last line, each joined by LF.
    std::string result = block(from.line).substr(start);
    for (int i = from.line + 1; i < to.line; ++i) {
        result += '\n';
        result += block(i);
    }
    result += '\n';
    result.append(block(to.line), 0, stop);
    return result;
}

int SheetBuffer::widestColumns() const
{
    // m_widths is kept sorted by column count, so its last key is the widest line.
    return m_widths.empty() ? 0 : m_widths.rbegin()->first;
}

TextPos SheetBuffer::clamp(TextPos pos) const
{
    // line ends up in [0, blockCount() - 1] and column in [0, blockLength(line)].
    pos.line = std::clamp(pos.line, 0, blockCount() - 1);
    pos.column = std::clamp(pos.column, 0, blockLength(pos.line));
    return pos;
}

TextPos SheetBuffer::endPos() const
{
    const int last = blockCount() - 1;
    return TextPos{last, blockLength(last)};
}

// m_starts[i] is the position where line i begins, each line counting its length plus one for its
// break; the first m_startsValid entries are right, and only the ones after them are computed
// again. For lines "ab" and "c" the starts are 0 and 3.
void SheetBuffer::ensureStarts() const
{
    const int n = blockCount();
    if (m_startsValid >= n && static_cast<int>(m_starts.size()) == n)
        return;
    m_starts.resize(std::size_t(n));
    // The first line always starts at 0.
    if (m_startsValid == 0) {
        m_starts[0] = 0;
        m_startsValid = 1;
    }
    for (int i = m_startsValid; i < n; ++i)
        m_starts[std::size_t(i)] = m_starts[std::size_t(i - 1)] + blockLength(i - 1) + 1;
    m_startsValid = n;
}

void SheetBuffer::invalidateFrom(int line) const
{
    // An edit on a line never moves that line's own start, so the entries up to it stay valid.
    m_startsValid = std::min(m_startsValid, line + 1);
}

TextPos SheetBuffer::posAt(int position) const
{
    ensureStarts();
    position = std::max(position, 0);
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    const int line = static_cast<int>(after - m_starts.begin()) - 1;
    return clamp(TextPos{line, position - m_starts[std::size_t(line)]});
}

int SheetBuffer::positionOf(TextPos pos) const
{
    ensureStarts();
    pos = clamp(pos);
    return m_starts[std::size_t(pos.line)] + pos.column;
}

void SheetBuffer::count(std::string_view line)
{
    // count and forget keep m_widths as a count of lines per width; a width whose count drops to
    // zero is erased, so widestColumns stays right.
    ++m_widths[static_cast<int>(columnCount(line))];
}

void SheetBuffer::forget(std::string_view line)
{
    const auto found = m_widths.find(static_cast<int>(columnCount(line)));
    if (found != m_widths.end() && --found->second == 0)
        m_widths.erase(found);
}

void SheetBuffer::recountWidths()
{
    m_widths.clear();
    for (const std::string &b : m_blocks)
        count(b);
}

// Loads new content with no undo step: the history is cleared, every start is computed again, and
// a fresh stamp becomes the base, so no earlier stamp matches it.
void SheetBuffer::reset(Lines blocks)
{
    if (blocks.empty())
        blocks.emplace_back();
    m_blocks = std::move(blocks);
    m_startsValid = 0;
    recountWidths();
    clearHistory();
    m_baseStamp = m_nextStamp++;
}

SheetBuffer::Change SheetBuffer::replace(TextPos from, TextPos to, std::string_view utf8,
                                         EditKind kind, TextPos caret, TextPos anchor)
{
    from = clamp(from);
    to = clamp(to);
    if (to < from)
        std::swap(from, to);
    const std::string &last = block(to.line);
    // The head of the first line, the new text and the tail of the last line are split again, so
    // breaks inside utf8 make new blocks. The tail is measured so that the caret lands just before
    // it.
    const std::string_view tail = std::string_view(last).substr(byteOffset(to.line, to.column));
    std::string joined = block(from.line).substr(0, byteOffset(from.line, from.column));
    joined += utf8;
    joined += tail;
    const int tailUnits = utf16Length(tail);
    Lines lines = blocksOf(joined);
    // For example, in line "abcd", replacing columns 1 to 3 with "X\nY" gives "aX\nYd", lines
    // {"aX","Yd"} and a tail of 1 unit, so after is {from.line + 1, 1}.
    const TextPos after{from.line + static_cast<int>(lines.size()) - 1,
                        utf16Length(lines.back()) - tailUnits};
    const int removed = to.line - from.line + 1;
    const int added = static_cast<int>(lines.size());
    // Within one line the positions below only shift, which costs far less than recounting them.
    const int shift =
        removed == 1 && added == 1 ? utf16Length(lines.front()) - blockLength(from.line) : 0;
    const bool shiftStarts = removed == 1 && added == 1 && m_startsValid == blockCount();

    // The widths are updated before the splice, because forget needs the old text.
    for (int i = from.line; i <= to.line; ++i)
        forget(block(i));
    for (const std::string &l : lines)
        count(l);

    // Typing of the same kind goes on in the last step while no redo is waiting, that step is not
    // sparse and covered one line, and this edit turns one line into one line. Any other edit or
    // history action clears m_mergeTyping first. The step keeps its saved line, so undo goes back
    // to before the whole run.
    const bool merge = kind != EditKind::Other && m_mergeTyping && m_redo.empty() &&
                       !m_undo.empty() && m_undo.back().kind == kind && !m_undo.back().sparse &&
                       m_undo.back().first == from.line && m_undo.back().count == 1 &&
                       removed == 1 && added == 1;
    if (merge) {
        m_blocks[std::size_t(from.line)] = std::move(lines.front());
        m_undo.back().caretAfter = after;
        m_undo.back().stamp = m_nextStamp++;
    } else {
        Edit edit;
        edit.first = from.line;
        edit.count = added;
        edit.caretBefore = caret;
        edit.anchorBefore = anchor;
        edit.caretAfter = after;
        edit.kind = kind;
        // splice returns the old lines; with count set to added, undo splices them back over the
        // new ones.
        edit.lines = splice(m_blocks, from.line, removed, std::move(lines));
        push(std::move(edit));
    }
    if (shiftStarts) {
        for (std::size_t i = std::size_t(from.line) + 1; i < m_starts.size(); ++i)
            m_starts[i] += shift;
    } else {
        invalidateFrom(from.line);
    }
    m_mergeTyping = kind != EditKind::Other;
    return Change{from.line, removed, added, after, after, {}};
}

SheetBuffer::Change SheetBuffer::assign(Lines blocks, TextPos caret, TextPos anchor)
{
    if (blocks.empty())
        blocks.emplace_back();
    Edit edit;
    edit.caretBefore = caret;
    edit.anchorBefore = anchor;
    Change change;
    // With an equal line count, only the changed rows are saved. Their old texts are packed into
    // one string with end offsets: rows 2 and 5 that held "Am" and "G" give packed "AmG", ends
    // {2,3} and rows {2,5}.
    if (blocks.size() == m_blocks.size()) {
        // A chord command rewrites the chord lines only: the step keeps what it changed.
        edit.sparse = true;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (blocks[i] == m_blocks[i])
                continue;
            forget(m_blocks[i]);
            count(blocks[i]);
            edit.packed += m_blocks[i];
            edit.ends.push_back(edit.packed.size());
            edit.rows.push_back(static_cast<int>(i));
            m_blocks[i] = std::move(blocks[i]);
        }
        edit.rows.shrink_to_fit();
        edit.ends.shrink_to_fit();
        edit.packed.shrink_to_fit();
        if (!edit.rows.empty()) {
            change.first = edit.rows.front();
            // The change spans the first to the last changed row; rows lists exactly which ones.
            change.removed = change.added = edit.rows.back() - edit.rows.front() + 1;
            change.rows = edit.rows;
        }
    } else {
        // A different line count makes the step hold the whole old buffer, and every width is
        // counted again.
        const int removed = blockCount();
        edit.first = 0;
        edit.count = static_cast<int>(blocks.size());
        edit.lines = splice(m_blocks, 0, removed, std::move(blocks));
        recountWidths();
        change.removed = removed;
        change.added = blockCount();
    }
    invalidateFrom(change.first);
    // The caret is clamped to the new content, and the anchor collapses onto it.
    edit.caretAfter = clamp(caret);
    change.caret = change.anchor = edit.caretAfter;
    push(std::move(edit));
    m_mergeTyping = false;
    return change;
}

// Calls go beginRewrite, then rewriteLines as often as needed, then endRewrite or cancelRewrite.
// m_rewritten marks the rows already saved, so each original text is saved once across all passes.
void SheetBuffer::beginRewrite(TextPos caret, TextPos anchor)
{
    m_rewrite = Edit{};
    m_rewrite->sparse = true;
    m_rewrite->caretBefore = caret;
    m_rewrite->anchorBefore = anchor;
    m_rewritten.assign(m_blocks.size(), false);
    m_rewritePasses = 0;
}

void SheetBuffer::rewriteLines(int first, int stride, int end, const LineRewrite &rewrite)
{
    if (!m_rewrite)
        return;
    Edit &edit = *m_rewrite;
    ++m_rewritePasses;
    // The pass visits first, first + stride and so on, with stride at least 1, end at most
    // blockCount() and first at least 0.
    stride = std::max(stride, 1);
    end = std::min(end, blockCount());
    first = std::max(first, 0);
    if (m_rewritePasses == 1) {
        // Room for every line this pass reaches, so keeping the changed ones copies each once.
        std::size_t lines = 0;
        std::size_t bytes = 0;
        for (int i = first; i < end; i += stride) {
            ++lines;
            bytes += m_blocks[std::size_t(i)].size();
        }
        edit.packed.reserve(bytes);
        edit.rows.reserve(lines);
        edit.ends.reserve(lines);
    }
    for (int i = first; i < end; i += stride) {
        std::string &line = m_blocks[std::size_t(i)];
        // After earlier passes, rewrite sees the text they left, not the original.
        const std::string &text = rewrite(line);
        if (text == line)
            continue;
        // A row is saved the first time it changes; later passes over it only overwrite the line.
        if (!m_rewritten[std::size_t(i)]) {
            edit.packed += line;
            edit.ends.push_back(edit.packed.size());
            edit.rows.push_back(i);
            m_rewritten[std::size_t(i)] = true;
        }
        // The line keeps its room, so putting the old text back never allocates.
        line.assign(text);
    }
}

SheetBuffer::Change SheetBuffer::endRewrite()
{
    if (!m_rewrite)
        return {};
    Edit &edit = *m_rewrite;
    // Row k's original text is packed from ends[k - 1] (0 when k is 0) up to ends[k].
    const auto original = [](const Edit &e, std::size_t k) {
        const std::size_t start = k > 0 ? e.ends[k - 1] : 0;
        return std::string_view(e.packed).substr(start, e.ends[k] - start);
    };
    Change change;
    try {
        // A single pass saves rows in rising order, and only the ones it changed, so only several
        // passes need this sorting and filtering.
        if (m_rewritePasses > 1) {
            // Later passes reach lines out of order, and may bring a line back to what it was.
            std::vector<std::size_t> order(edit.rows.size());
            for (std::size_t k = 0; k < order.size(); ++k)
                order[k] = k;
            // Indices are sorted rather than rows, so packed, ends and rows stay in step as they
            // are rebuilt.
            std::sort(order.begin(), order.end(), [&edit](std::size_t a, std::size_t b) {
                return edit.rows[a] < edit.rows[b];
            });
            Edit kept;
            for (const std::size_t k : order) {
                if (m_blocks[std::size_t(edit.rows[k])] == original(edit, k))
                    continue;
                kept.packed += original(edit, k);
                kept.ends.push_back(kept.packed.size());
                kept.rows.push_back(edit.rows[k]);
            }
            edit.packed = std::move(kept.packed);
            edit.ends = std::move(kept.ends);
            edit.rows = std::move(kept.rows);
        }
        if (!edit.rows.empty()) {
            change.first = edit.rows.front();
            change.removed = change.added = edit.rows.back() - edit.rows.front() + 1;
            change.rows = edit.rows;
        }
        // Only a line whose column count changed moves between the width counts.
        for (std::size_t k = 0; k < edit.rows.size(); ++k) {
            const std::string_view now = m_blocks[std::size_t(edit.rows[k])];
            // A chord seldom changes a line's width by itself: most lines leave the count alone.
            if (columnCount(now) != columnCount(original(edit, k))) {
                forget(original(edit, k));
                count(now);
            }
        }
    } catch (...) {
        // On failure the lines go back to their text before beginRewrite, and the widths, possibly
        // half updated, are counted again.
        cancelRewrite();
        recountWidths();
        throw;
    }
    // Room was made for every line the passes could change; give back what stayed unused, unless
    // it is little.
    const auto trim = [](auto &v) {
        // Extra capacity beyond an eighth of the size is given back: 100 rows with room for 120
        // shrink, while room for 110 stays.
        if (v.capacity() - v.size() > v.size() / 8)
            v.shrink_to_fit();
    };
    trim(edit.rows);
    trim(edit.ends);
    trim(edit.packed);
    invalidateFrom(change.first);
    // A rewrite does not move the caret; it is only clamped.
    edit.caretAfter = clamp(edit.caretBefore);
    change.caret = change.anchor = edit.caretAfter;
    // The size is taken after trimming, so the budget sees the final capacities.
    edit.bytes = bytesOf(edit);
    edit.stamp = m_nextStamp++;
    try {
        // Left whole when this throws, so the lines can still go back.
        m_undo.push_back(std::move(edit));
    } catch (...) {
        cancelRewrite();
        recountWidths();
        throw;
    }
    // As in push, a new step drops every redo step and its bytes.
    for (const Edit &e : m_redo)
        m_historyBytes -= e.bytes;
    m_redo.clear();
    m_historyBytes += m_undo.back().bytes;
    trimHistory();
    m_rewrite.reset();
    m_rewritten = {};
    m_mergeTyping = false;
    return change;
}

// Each saved text is written back to its row, walking packed by ends. The widths are left alone;
// endRewrite counts them again after calling this.
void SheetBuffer::cancelRewrite()
{
    if (!m_rewrite)
        return;
    const Edit &edit = *m_rewrite;
    std::size_t start = 0;
    for (std::size_t k = 0; k < edit.rows.size(); ++k) {
        m_blocks[std::size_t(edit.rows[k])].assign(edit.packed, start, edit.ends[k] - start);
        start = edit.ends[k];
    }
    m_rewrite.reset();
    m_rewritten = {};
}

// The same step serves undo and redo: its saved content and the buffer swap places, so the step
// then holds what was just replaced. For a sparse step, each row exchanges its text with the
// packed one, and a new packed string of the current texts is built.
SheetBuffer::Change SheetBuffer::apply(Edit &edit, bool undoing)
{
    Change change;
    // The step's size changes with what it now holds, so it is taken out here and added back once
    // computed again.
    m_historyBytes -= edit.bytes;
    if (edit.sparse) {
        std::string packed;
        packed.reserve(edit.packed.size());
        std::size_t start = 0;
        for (std::size_t k = 0; k < edit.rows.size(); ++k) {
            std::string &line = m_blocks[std::size_t(edit.rows[k])];
            forget(line);
            packed += line;
            line.assign(edit.packed, start, edit.ends[k] - start);
            count(line);
            start = edit.ends[k];
            edit.ends[k] = packed.size();
        }
        edit.packed = std::move(packed);
        if (!edit.rows.empty()) {
            change.first = edit.rows.front();
            change.removed = change.added = edit.rows.back() - edit.rows.front() + 1;
            change.rows = edit.rows;
        }
    } else {
        const int count = static_cast<int>(edit.lines.size());
        for (int i = edit.first; i < edit.first + edit.count; ++i)
            forget(block(i));
        for (const std::string &l : edit.lines)
            this->count(l);
        edit.lines = splice(m_blocks, edit.first, edit.count, std::move(edit.lines));
        change.first = edit.first;
        change.removed = edit.count;
        change.added = count;
        // count becomes the number of lines now in the buffer, so the next apply splices exactly
        // those back.
        edit.count = count;
    }
    edit.bytes = bytesOf(edit);
    m_historyBytes += edit.bytes;
    invalidateFrom(change.first);
    // Undo restores the caret and anchor from before the step; redo puts both at caretAfter.
    if (undoing) {
        change.caret = clamp(edit.caretBefore);
        change.anchor = clamp(edit.anchorBefore);
    } else {
        change.caret = change.anchor = clamp(edit.caretAfter);
    }
    m_mergeTyping = false;
    return change;
}

bool SheetBuffer::undo(Change &change)
{
    // The step moves to redo only after it has been applied in reverse; redo below mirrors this.
    if (m_undo.empty())
        return false;
    Edit edit = std::move(m_undo.back());
    m_undo.pop_back();
    change = apply(edit, true);
    m_redo.push_back(std::move(edit));
    return true;
}

bool SheetBuffer::redo(Change &change)
{
    if (m_redo.empty())
        return false;
    Edit edit = std::move(m_redo.back());
    m_redo.pop_back();
    change = apply(edit, false);
    m_undo.push_back(std::move(edit));
    return true;
}

void SheetBuffer::clearHistory()
{
    // The current state becomes the base, the oldest state still reachable.
    m_baseStamp = stateStamp();
    m_undo.clear();
    m_redo.clear();
    m_historyBytes = 0;
    m_mergeTyping = false;
}

void SheetBuffer::setHistoryBudget(std::size_t bytes)
{
    m_budget = bytes;
    trimHistory();
}

std::size_t SheetBuffer::bytesOf(const Edit &edit)
{
    // An estimate of the step's memory: the struct itself, vector capacities, and the heap storage
    // of packed and of each saved line.
    std::size_t bytes = sizeof(Edit) + edit.rows.capacity() * sizeof(int) +
                        edit.lines.capacity() * sizeof(std::string) + heapBytes(edit.packed) +
                        edit.ends.capacity() * sizeof(std::size_t);
    for (const std::string &l : edit.lines)
        bytes += heapBytes(l);
    return bytes;
}

void SheetBuffer::push(Edit edit)
{
    // A new step makes every redo step unreachable, so they are dropped with their bytes.
    for (const Edit &e : m_redo)
        m_historyBytes -= e.bytes;
    m_redo.clear();
    edit.bytes = bytesOf(edit);
    edit.stamp = m_nextStamp++;
    m_historyBytes += edit.bytes;
    m_undo.push_back(std::move(edit));
    trimHistory();
}

void SheetBuffer::trimHistory()
{
    // Redo steps go first: they are what the user moved away from.
    while (m_historyBytes > m_budget && !m_redo.empty()) {
        m_historyBytes -= m_redo.front().bytes;
        m_redo.pop_front();
    }
    // The last undo step stays even over budget; dropping the oldest step makes its stamp the
    // base, since the state after it is now the oldest one undo can reach.
    while (m_historyBytes > m_budget && m_undo.size() > 1) {
        m_historyBytes -= m_undo.front().bytes;
        m_baseStamp = m_undo.front().stamp;
        m_undo.pop_front();
    }
}

} // namespace melvora
