// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/pass.h"

#include "text/utf8.h"
#include "transpose/legend.h"
#include "transpose/replaceall.h"
#include "transpose/tabs.h"
#include "transpose/workline.h"

#include <algorithm>

namespace melvora {

void trimTrailingLines(Lines &lines)
{
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (!lines.empty() && lines.back() == " ")
        lines.pop_back();
}

namespace {

// Every " YY" goes, then every "YY" left becomes a blank. When the marker's "YY" is the text's
// only "Y", that comes down to trimming the end, without rebuilding the text twice.
void removeEndMarker(std::string &text, std::string &scratch)
{
    const std::size_t size = text.size();
    if (size >= 2 && text.find('Y') == size - 2 && text[size - 1] == 'Y') {
        if (size >= 3 && text[size - 3] == ' ')
            text.resize(size - 3);
        else
            text.replace(size - 2, 2, " ");
        return;
    }
    replaceAllInPlace(text, EndMarker, "", scratch);
    replaceAllInPlace(text, "YY", " ", scratch);
}

constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::size_t columnsOf(std::string_view text, bool utf8)
{
    if (!utf8)
        return text.size();
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

void lowerMinorName(std::string &name)
{
    const std::optional<NoteName> root = parseNoteName(name);
    if (!root)
        return;
    lowerRootName(name);
    // In Italian names a small letter is no minor sign ("re" is Re): the minor is written out.
    if (root->naming == NoteNaming::Italian)
        name += 'm';
}

void lowerRootName(std::string &name)
{
    const std::optional<NoteName> root = parseNoteName(name);
    if (!root)
        return;
    for (std::size_t i = 0; i < root->letters.size(); ++i)
        name[i] =
            static_cast<char>(name[i] >= 'A' && name[i] <= 'Z' ? name[i] - 'A' + 'a' : name[i]);
}

void renameChord(std::string_view chord, const ChordOperationFn &op, std::string &name)
{
    thread_local std::string scratch;
    WorkLine.assign(chord);
    WorkLine.append(EndMarker);
    op(WorkLine);
    removeEndMarker(WorkLine, scratch);
    const std::size_t end = WorkLine.find_last_not_of(' ');
    name.assign(WorkLine, 0, end == std::string::npos ? 0 : end + 1);
}

ChordLineRewriter::ChordLineRewriter(ChordRename rename, ChordRename renameEnglish)
    : m_rename(std::move(rename)), m_renameEnglish(std::move(renameEnglish))
{
}

const std::string &ChordLineRewriter::operator()(std::string_view line)
{
    std::string_view text = line;
    if (line.find('\t') != std::string_view::npos) {
        m_line.assign(line);
        expandTabs(m_line);
        text = m_line;
    }
    const LineShape shape = scanLine(text, m_tokens);
    if (shape != LineShape::Chord && shape != LineShape::Ambiguous) {
        // Lyrics, a title or a note on a chord position stay as written: renaming their
        // syllables would lose the text, and the warning names the line.
        m_out.assign(line);
        return m_out;
    }
    const bool utf8 = !isAscii(text) && isValidUtf8(text);
    m_out.clear();
    std::size_t column = 0;    // where m_out ends
    std::size_t wasColumn = 0; // where the line's text before wasAt ends
    std::size_t wasAt = 0;
    bool placed = false;
    std::string_view legendChord; // the chord a fingering after it belongs to, as renamed
    bool legendMoved = false;
    for (const LineToken &token : m_tokens) {
        wasColumn += columnsOf(text.substr(wasAt, token.begin - wasAt), utf8);
        wasAt = token.begin;
        // The piece as written, or the chord's new name between what is stuck to it.
        std::string_view before = text.substr(token.begin, token.end - token.begin);
        std::string_view name, after;
        if (token.role == LineToken::Role::Chord) {
            before = text.substr(token.begin, token.chordBegin - token.begin);
            const std::string_view chord =
                text.substr(token.chordBegin, token.chordEnd - token.chordBegin);
            const ChordRename &rename =
                token.english && m_renameEnglish ? m_renameEnglish : m_rename;
            if (token.lowerMinor || token.lowerCase) {
                m_piece.assign(chord);
                m_piece[0] = static_cast<char>(m_piece[0] - 'a' + 'A');
                m_piece.assign(rename(m_piece, m_name));
                if (token.lowerMinor)
                    lowerMinorName(m_piece);
                else
                    lowerRootName(m_piece);
                name = m_piece;
            } else {
                name = rename(chord, m_name);
            }
            after = text.substr(token.chordEnd, token.end - token.chordEnd);
            legendChord = name;
            legendMoved = name != chord;
        } else if (token.fingering && legendMoved) {
            // A legend shows how to play its chord: the new chord's fingering, written alike.
            if (std::optional<std::string> frets = legendFingering(legendChord, before)) {
                m_fingering = std::move(*frets);
                before = m_fingering;
            }
        }
        // A chord renamed to nothing (a typed marker) leaves its place to what follows.
        if (before.empty() && name.empty() && after.empty())
            continue;
        std::size_t at = wasColumn;
        if (placed)
            at = token.joined ? column : std::max(wasColumn, column + 1);
        m_out.append(at - column, ' ');
        m_out += before;
        m_out += name;
        m_out += after;
        column = at + columnsOf(before, utf8) + columnsOf(name, utf8) + columnsOf(after, utf8);
        placed = true;
    }
    // Blanks the line ended with keep its width; none are added.
    if (!text.empty() && text.back() == ' ') {
        const std::size_t width = wasColumn + columnsOf(text.substr(wasAt), utf8);
        if (column < width)
            m_out.append(width - column, ' ');
    }
    return m_out;
}

void ChordLineRewriter::rewriteInPlace(std::string &line)
{
    (*this)(line);
    // The buffers change hands: no copy, and the old buffer serves the next line.
    line.swap(m_out);
}

void pairAndTrim(Lines &sheet, std::size_t passes)
{
    for (std::size_t i = 0; i < passes; ++i) {
        if (sheet.size() % 2 == 1)
            sheet.emplace_back();
        trimTrailingLines(sheet);
        trimTrailingLines(sheet);
    }
}

void chordLinePassInPlace(Lines &sheet, const ChordOperationFn &op)
{
    ChordLineRewriter rewrite([&op](std::string_view chord, std::string &name) {
        renameChord(chord, op, name);
        return std::string_view(name);
    });
    rewriteChordLines(sheet, rewrite);
    pairAndTrim(sheet, 1);
}

bool passKeepsLines(std::span<const std::string> sheet)
{
    // The last line is a lyric line then, which no pass rewrites.
    return sheet.size() % 2 == 0 && (sheet.empty() || (sheet.back() != "" && sheet.back() != " "));
}

void rewriteChordLines(Lines &sheet, ChordLineRewriter &rewrite)
{
    const std::size_t n = sheet.size();
    for (std::size_t i = 0; i < n; i += 2)
        rewrite.rewriteInPlace(sheet[i]);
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
