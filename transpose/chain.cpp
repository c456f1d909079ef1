// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/chain.h"

#include "transpose/replaceall.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace melvora {

namespace {

// A pattern occurs only where all its byte pairs do: the line's pairs rule out most steps
// unsearched.
constexpr unsigned slotBits = 12;
constexpr std::size_t slotCount = std::size_t{1} << slotBits;

unsigned slotOf(char a, char b)
{
    const unsigned pair = static_cast<unsigned char>(a) << 8 | static_cast<unsigned char>(b);
    return (pair ^ pair >> 3) & (slotCount - 1);
}

class ChainFilter {
public:
    // Worked out once per chain: a pass hands every chord line the same one.
    void prepare(Chain chain)
    {
        if (chain.data() == m_data && chain.size() == m_size)
            return;
        m_data = chain.data();
        m_size = chain.size();
        m_words = (chain.size() + 63) / 64;
        m_slots.clear();
        m_begin.assign(1, 0);
        m_bySlot.assign(slotCount * m_words, 0);
        m_wordRange.assign(slotCount, {0, 0});
        m_always.assign(m_words, 0);
        m_candidates.assign(m_words, 0);
        // Filed under its least shared pair, a step is called up by few lines that lack it.
        std::vector<std::uint32_t> sharing(slotCount, 0);
        for (const Step &step : chain) {
            for (std::size_t k = 1; k < step.pattern.size(); ++k)
                ++sharing[slotOf(step.pattern[k - 1], step.pattern[k])];
        }
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const std::string_view pattern = chain[i].pattern;
            const std::uint64_t bit = std::uint64_t{1} << (i % 64);
            if (pattern.size() < 2)
                m_always[i / 64] |= bit;
            unsigned filedUnder = 0;
            for (std::size_t k = 1; k < pattern.size(); ++k) {
                const unsigned slot = slotOf(pattern[k - 1], pattern[k]);
                m_slots.push_back(static_cast<std::uint16_t>(slot));
                if (k == 1 || sharing[slot] < sharing[filedUnder])
                    filedUnder = slot;
            }
            if (pattern.size() >= 2) {
                m_bySlot[filedUnder * m_words + i / 64] |= bit;
                auto &[first, end] = m_wordRange[filedUnder];
                if (first == end)
                    first = static_cast<std::uint8_t>(i / 64);
                end = static_cast<std::uint8_t>(i / 64 + 1);
            }
            m_begin.push_back(static_cast<std::uint32_t>(m_slots.size()));
        }
    }

    void scan(std::string_view line)
    {
        // A new mark per line forgets the last line's pairs without clearing them.
        if (++m_line == 0) {
            m_seen.assign(slotCount, 0);
            m_line = 1;
        }
        std::copy(m_always.begin(), m_always.end(), m_candidates.begin());
        for (std::size_t i = 1; i < line.size(); ++i)
            add(line[i - 1], line[i]);
    }

    // Only pairs touching the written text can be new; stale ones cost at most a search.
    void addWritten(std::string_view line, const std::vector<std::size_t> &written,
                    std::size_t length)
    {
        for (std::size_t at : written) {
            const std::size_t end = std::min(line.size(), at + length + 1);
            for (std::size_t i = std::max<std::size_t>(at, 1); i < end; ++i)
                add(line[i - 1], line[i]);
        }
    }

    // The first step from `from` on that may occur on the scanned line, or the chain's size.
    std::size_t next(std::size_t from) const
    {
        for (std::size_t w = from / 64; w < m_words; ++w) {
            std::uint64_t bits = m_candidates[w];
            if (w == from / 64)
                bits &= ~std::uint64_t{0} << (from % 64);
            while (bits) {
                const std::size_t step = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                if (allPairsPresent(step))
                    return step;
                bits &= bits - 1;
            }
        }
        return m_size;
    }

private:
    void add(char a, char b)
    {
        const unsigned slot = slotOf(a, b);
        if (m_seen[slot] == m_line)
            return;
        m_seen[slot] = m_line;
        // Most pairs of a line file no step at all, the rest steps of a group or two.
        const auto [first, end] = m_wordRange[slot];
        const std::uint64_t *steps = &m_bySlot[slot * m_words];
        for (std::size_t w = first; w < end; ++w)
            m_candidates[w] |= steps[w];
    }

    bool allPairsPresent(std::size_t step) const
    {
        for (std::uint32_t k = m_begin[step]; k < m_begin[step + 1]; ++k) {
            if (m_seen[m_slots[k]] != m_line)
                return false;
        }
        return true;
    }

    const Step *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_words = 0;
    std::vector<std::uint16_t> m_slots;  // every pair of every pattern, step after step
    std::vector<std::uint32_t> m_begin;  // where each step's pairs start in m_slots
    std::vector<std::uint64_t> m_bySlot; // per slot: the steps filed under it
    std::vector<std::pair<std::uint8_t, std::uint8_t>> m_wordRange; // per slot: words with steps
    std::vector<std::uint64_t> m_always;     // one-byte patterns: no pair to go by
    std::vector<std::uint64_t> m_candidates; // steps filed under a pair on the line
    std::vector<std::uint32_t> m_seen =
        std::vector<std::uint32_t>(slotCount); // per slot: last line
    std::uint32_t m_line = 0; // lines scanned, so a pair is on this line if m_seen holds it
};

// Every step in turn, skipping those the filter rules out. Returns whether the line ended on a
// blank, or was empty, before every step.
bool runFiltered(std::string &line, Chain chain, ChainFilter &filter, std::string &scratch,
                 std::vector<std::size_t> &written)
{
    bool tailKept = line.empty() || line.back() == ' ';
    filter.scan(line);
    for (std::size_t i = filter.next(0); i < chain.size(); i = filter.next(i + 1)) {
        const Step &step = chain[i];
        if (replaceAllInPlace(line, step.pattern, step.replacement, scratch, written)) {
            filter.addWritten(line, written, step.replacement.size());
            tailKept = tailKept && (line.empty() || line.back() == ' ');
        }
    }
    return tailKept;
}

// A blank that no pattern holds but at its end closes a piece no match can leave, as long as the
// piece keeps a blank at its end through every step.
bool splitsAtBlanks(Chain chain)
{
    return std::none_of(chain.begin(), chain.end(), [](const Step &step) {
        const std::size_t blank = step.pattern.find(' ');
        return step.pattern == " " ||
               (blank != std::string_view::npos && blank + 1 < step.pattern.size());
    });
}

struct Piece {
    std::string text;
    bool tailKept = false;
};

// Longer pieces are rare and would make the memo's memory depend on the input.
constexpr std::size_t MemoKeyBytes = 32;

} // namespace

struct ChainRunner::State {
    Chain chain;
    bool splits = false;
    ChainFilter filter;
    // One slot per hash: a new piece takes the place of the one it collides with, so the memo
    // never holds more than its slots and reuses their memory once warm.
    struct Slot {
        std::string key;
        Piece piece;
        bool used = false;
    };
    std::vector<Slot> memo; // MemoLimit slots when the chain splits at blanks, else none
    std::size_t used = 0;
    Piece unkept;
    std::string scratch;
    std::string out;
    std::vector<std::size_t> written;

    const Piece &lookup(std::string_view text)
    {
        if (text.size() > MemoKeyBytes) {
            unkept.text.assign(text);
            unkept.tailKept = runFiltered(unkept.text, chain, filter, scratch, written);
            return unkept;
        }
        std::uint32_t hash = 2166136261u;
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        static_assert(std::has_single_bit(MemoLimit));
        Slot &slot = memo[(hash ^ hash >> 15) & (MemoLimit - 1)];
        if (slot.used && slot.key == text)
            return slot.piece;
        used += !slot.used;
        slot.used = true;
        slot.key.assign(text);
        slot.piece.text.assign(text);
        slot.piece.tailKept = runFiltered(slot.piece.text, chain, filter, scratch, written);
        return slot.piece;
    }
};

ChainRunner::ChainRunner(Chain chain) : m_state(std::make_unique<State>())
{
    m_state->chain = chain;
    m_state->splits = splitsAtBlanks(chain);
    if (m_state->splits)
        m_state->memo.resize(MemoLimit);
    m_state->filter.prepare(chain);
}

ChainRunner::~ChainRunner() = default;

std::size_t ChainRunner::remembered() const
{
    return m_state->used;
}

void ChainRunner::run(std::string &line)
{
    State &s = *m_state;
    if (!s.splits) {
        runFiltered(line, s.chain, s.filter, s.scratch, s.written);
        return;
    }
    const std::string_view text(line);
    // Pieces are a few bytes long: a plain loop beats a library search here.
    auto pieceEnd = [text](std::size_t from) {
        while (from < text.size() && text[from] != ' ')
            ++from;
        return from < text.size() ? from + 1 : from;
    };
    s.out.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        // A lone blank: no pattern is one byte of it, so no step changes it.
        if (text[start] == ' ') {
            s.out += ' ';
            ++start;
            continue;
        }
        // A piece that may lose its closing blank takes the next piece in with it.
        std::size_t end = pieceEnd(start);
        for (;;) {
            const Piece &piece = s.lookup(text.substr(start, end - start));
            if (piece.tailKept || end == text.size()) {
                s.out += piece.text;
                break;
            }
            // Past the memo's reach, growing piece by piece would rerun the chain on ever
            // longer text: the rest of the line goes as one piece.
            end = end - start > MemoKeyBytes ? text.size() : pieceEnd(end);
        }
        start = end;
    }
    line.swap(s.out);
}

void runChain(std::string &line, Chain chain)
{
    // Per thread, so a pass over a long sheet allocates nothing once warm.
    thread_local std::string scratch;
    thread_local std::vector<std::size_t> written;
    thread_local ChainFilter filter;
    filter.prepare(chain);
    runFiltered(line, chain, filter, scratch, written);
}

} // namespace melvora
