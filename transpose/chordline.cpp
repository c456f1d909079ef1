// SPDX-License-Identifier: GPL-3.0-or-later
#include "transpose/chordline.h"

#include "transpose/chord.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace melvora {

namespace {

constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// LowerChord: a chord in lower-case English letters ("em", "f#m"), a word unless its line shows
// otherwise; Fused: chords typed together ("SolDo", "AmE7").
enum class TokenClass { Chord, Sequence, Fused, LowerChord, NoChord, Dash, Symbol, Label, Word };

struct Token {
    TokenClass cls = TokenClass::Word;
    ChordToken chord;           // for Chord
    std::string_view chordText; // for Chord: inside the token, without its decorations
    bool fingering = false;     // a Symbol such as "xx1212"
};

// Bars, slashes and holds that chord charts put between chords.
constexpr std::array<std::string_view, 22> symbols{{
    "+",   "(*)", "<--", "<-", "-->", "->",  "<==",          "|", "||", "|:", ":|", ":||",
    "||:", "|:|", "/",   "//", "%",   "...", "\xE2\x80\xA6", "*", ".",  ">",
}};

constexpr std::array<std::string_view, 5> dashes{{
    "-",
    "--",
    "---",
    "\xE2\x80\x93",
    "\xE2\x80\x94",
}};

// Section names that stand before the chords of an intro or a refrain.
constexpr std::array<std::string_view, 26> labelWords{{
    "intro",   "int",         "introduzione", "rit",          "ritornello", "strofa",    "coda",
    "fine",    "finale",      "chorus",       "verse",        "bridge",     "ponte",     "inciso",
    "solo",    "strumentale", "instr",        "instrumental", "interludio", "interlude", "outro",
    "refrain", "ending",      "riff",         "strum",        "any",
}};

constexpr bool isIn(char c, std::string_view set)
{
    // The sets are a few characters: a library search per character costs more.
    for (const char d : set) {
        if (d == c)
            return true;
    }
    return false;
}

// The first character of text that is not in `drop`, or '\0'.
char firstKept(std::string_view text, std::string_view drop)
{
    for (const char c : text) {
        if (!isIn(c, drop))
            return c;
    }
    return '\0';
}

// Lower case without the characters in `drop`, in a small buffer; empty when it does not fit.
class Folded {
public:
    Folded(std::string_view text, std::string_view drop)
    {
        for (char c : text) {
            if (isIn(c, drop))
                continue;
            if (m_size == sizeof m_text) {
                m_size = 0;
                return;
            }
            m_text[m_size++] = lower(c);
        }
    }
    std::string_view view() const { return {m_text, m_size}; }

private:
    char m_text[16];
    std::size_t m_size = 0;
};

// "x2", "2x", "(2v)", "(2 volte)", "bis": how many times a line is played.
bool isRepeatMark(std::string_view text)
{
    constexpr std::string_view ignored = "()[] .\t";
    // Every mark starts with a digit, 'x' or a word's b, t or r: chords and lyrics end here.
    const char start = lower(firstKept(text, ignored));
    if (!isDigit(start) && !isIn(start, "xbtr"))
        return false;
    const Folded folded(text, ignored);
    std::string_view s = folded.view();
    if (s == "bis" || s == "tris" || s == "ripeti" || s == "rip" || s == "repeat" ||
        s == "repeattwice" || s == "twice")
        return true;
    if (s.starts_with('x')) {
        s.remove_prefix(1);
        std::size_t digits = 0;
        while (digits < s.size() && isDigit(s[digits]))
            ++digits;
        return digits > 0 && (digits == s.size() || s.substr(digits) == "volte");
    }
    std::size_t digits = 0;
    while (digits < s.size() && isDigit(s[digits]))
        ++digits;
    if (digits == 0 || digits > 2)
        return false;
    const std::string_view unit = s.substr(digits);
    return unit == "x" || unit == "v" || unit == "vv" || unit == "volte" || unit == "times" ||
           unit == "giri" || unit == "giro";
}

bool isNoChord(std::string_view text)
{
    if (lower(firstKept(text, ".()")) != 'n')
        return false;
    return Folded(text, ".()").view() == "nc";
}

// "Intro:", "Rit.", "RIT", "[Chorus]", "Strofa2:"; a word ending in ':' names a section too.
bool isLabel(std::string_view text, bool first)
{
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
        first = true;
    } else if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        text = text.substr(1, text.size() - 2);
    }
    bool colon = false;
    while (!text.empty() && (text.back() == ':' || text.back() == '.')) {
        colon = colon || text.back() == ':';
        text.remove_suffix(1);
    }
    if (text.empty())
        return false;
    if (colon)
        return true;
    if (!first)
        return false;
    // A number may follow the name: "Strofa2", "Verse 1".
    while (!text.empty() && isDigit(text.back()))
        text.remove_suffix(1);
    for (std::string_view word : labelWords) {
        if (equalsIgnoringCase(text, word))
            return true;
    }
    return false;
}

bool contains(auto const &table, std::string_view text)
{
    for (std::string_view entry : table) {
        if (entry == text)
            return true;
    }
    return false;
}

// "xx1212", "x32010", "(0-2-2-1-0-0)": a fingering that a chord legend writes after its chord.
bool isFingering(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        text = text.substr(1, text.size() - 2);
    const bool separated = text.find_first_of("-.,") != std::string_view::npos;
    std::size_t strings = 0;
    std::size_t run = 0; // characters since the last separator
    bool digit = false;
    for (const char c : text) {
        if (separated && (c == '-' || c == '.' || c == ',')) {
            if (run == 0)
                return false;
            run = 0;
            continue;
        }
        if (!isDigit(c) && c != 'x' && c != 'X')
            return false;
        digit = digit || isDigit(c);
        // Apart, a fret may take two digits ("x-10-12-12-11-10"); together each is one string.
        if (!separated || run == 0)
            ++strings;
        else if (run >= 2 || !isDigit(c))
            return false;
        ++run;
    }
    return digit && run > 0 && strings >= 4 && strings <= 6;
}

// A chord with bars or parentheses stuck to it: "|Do", "Sol|", "(Re7)", "|:La-"; text is the
// chord alone.
struct DecoratedChord {
    ChordToken chord;
    std::string_view text;
};

// The chord of a token without what is stuck to it: bars, colons, brackets, a dot or a star.
std::string_view decoratedText(std::string_view text)
{
    // "Int .Re": a dot typed against the chord after a label; "G]", "[[Em": brackets a web page
    // left behind.
    while (!text.empty() && (text.front() == '|' || text.front() == ':' || text.front() == '(' ||
                             text.front() == '.' || text.front() == '['))
        text.remove_prefix(1);
    // "E7/", "Do(": a strum slash or a bracket typed against the chord.
    while (!text.empty() &&
           (text.back() == '|' || text.back() == ':' || text.back() == ')' || text.back() == '*' ||
            text.back() == ']' || text.back() == '/' || text.back() == '(')) {
        // A closing parenthesis that a suffix opened stays: "Re(9)".
        if (text.back() == ')' && text.find('(') != std::string_view::npos)
            break;
        text.remove_suffix(1);
    }
    return text;
}

std::optional<DecoratedChord> decoratedChord(std::string_view text)
{
    text = decoratedText(text);
    if (text.empty())
        return std::nullopt;
    const std::optional<ChordToken> chord = parseChordToken(text);
    if (!chord)
        return std::nullopt;
    return DecoratedChord{*chord, text};
}

// Bars and repeat signs however many strokes and dots they take: "||:", ":||", "//:", "://".
bool isBarMark(std::string_view text)
{
    bool stroke = false;
    for (const char c : text) {
        if (c != '|' && c != ':' && c != '/' && c != '.')
            return false;
        stroke = stroke || c != '.';
    }
    return stroke;
}

// Where chords typed together part: "SolDo" as "Sol" and "Do", "AmE7", "G7C", "MI7LA". Only
// when the whole is no chord and every part is one; each part starts with a capital.
std::size_t fusedSplit(std::string_view text)
{
    for (std::size_t at = 1; at + 1 <= text.size(); ++at) {
        const char c = text[at];
        if (c < 'A' || c > 'Z' || !parseChordToken(text.substr(0, at)))
            continue;
        const std::string_view rest = text.substr(at);
        if (parseChordToken(rest) || (rest.size() >= 2 && fusedSplit(rest) > 0))
            return at;
    }
    return 0;
}

template <typename Part> bool splitFused(std::string_view text, Part part)
{
    if (text.size() < 3 || text.size() > 24 || parseChordToken(text))
        return false;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = fusedSplit(text.substr(from));
        const std::size_t to = at == 0 ? text.size() : from + at;
        if (at == 0 && from == 0)
            return false;
        part(from, to, false);
        from = to;
    }
    return true;
}

// How long the separator of a chord sequence at text's start is: "/", "-", ">", "–", "→".
std::size_t separatorAt(std::string_view text)
{
    if (text.empty())
        return 0;
    if (text[0] == '/' || text[0] == '-' || text[0] == '>')
        return 1;
    if (text.starts_with("\xE2\x80\x93") || text.starts_with("\xE2\x86\x92"))
        return 3;
    return 0;
}

// The parts of "DO/LAm/FA/SOL", "RE\xE2\x86\x92SOL", "Dmaj7-C#m7-Bm7": each chord and each
// separator in turn, as byte ranges of text. A dash before another separator or at the end is a
// minor chord's ("Re-/Sol"). False, with nothing told, unless there are two chords or more and
// every part is one.
template <typename Part> bool splitSequence(std::string_view text, Part part)
{
    std::array<std::pair<std::size_t, std::size_t>, 16> pieces{};
    std::size_t count = 0;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t sep = i < text.size() ? separatorAt(text.substr(i)) : 0;
        if (sep == 1 && text[i] == '-' &&
            (i + 1 == text.size() || separatorAt(text.substr(i + 1)) > 0))
            sep = 0; // the minor sign of the chord before it
        if (i < text.size() && sep == 0) {
            ++i;
            continue;
        }
        if (i == start || count + 2 > pieces.size())
            return false;
        pieces[count++] = {start, i};
        if (i == text.size())
            break;
        pieces[count++] = {i, i + sep};
        i += sep;
        start = i;
        if (start == text.size())
            return false;
    }
    if (count < 3)
        return false;
    for (std::size_t k = 0; k < count; k += 2) {
        if (!parseChordToken(text.substr(pieces[k].first, pieces[k].second - pieces[k].first)))
            return false;
    }
    for (std::size_t k = 0; k < count; ++k)
        part(pieces[k].first, pieces[k].second, k % 2 == 1);
    return true;
}

Token classifyToken(std::string_view text, bool first, bool afterLabel, bool afterChord)
{
    Token token;
    // Dashes and symbols all start with one of these; chords and words seldom do.
    const bool marks = !text.empty() && isIn(text[0], "-|:/%.*><(+\xE2");
    if (marks && contains(dashes, text)) {
        token.cls = TokenClass::Dash;
        return token;
    }
    if (!text.empty() && (isDigit(text[0]) || isIn(text[0], "xX(")) && isFingering(text)) {
        token.cls = TokenClass::Symbol;
        token.fingering = true;
        return token;
    }
    if ((marks && (contains(symbols, text) || isBarMark(text))) || isRepeatMark(text)) {
        token.cls = TokenClass::Symbol;
        return token;
    }
    if (isNoChord(text)) {
        token.cls = TokenClass::NoChord;
        return token;
    }
    if (const std::optional<DecoratedChord> chord = decoratedChord(text)) {
        token.cls = TokenClass::Chord;
        token.chord = chord->chord;
        token.chordText = chord->text;
        return token;
    }
    if (text.size() >= 3 && splitSequence(text, [](std::size_t, std::size_t, bool) {})) {
        token.cls = TokenClass::Sequence;
        // Its first chord tells the sequence's naming; every part was read already.
        splitSequence(text, [&token, text](std::size_t from, std::size_t to, bool separator) {
            if (from == 0 && !separator)
                token.chord = *parseChordToken(text.substr(from, to - from));
        });
        return token;
    }
    if (splitFused(text, [](std::size_t, std::size_t, bool) {})) {
        token.cls = TokenClass::Fused;
        token.chord = *parseChordToken(text.substr(0, fusedSplit(text)));
        return token;
    }
    bool number = !text.empty();
    for (char c : text)
        number = number && (isDigit(c) || c == ':' || c == '.');
    if (afterChord && !text.empty() && isDigit(text[0]) && isChordSuffix(text)) {
        token.cls = TokenClass::Symbol;
        return token;
    }
    if (isLabel(text, first) || (afterLabel && number)) {
        token.cls = TokenClass::Label;
        return token;
    }
    // A count among the chords: "2 v.", "4" beats.
    if (!text.empty() && text.size() <= 2 && std::all_of(text.begin(), text.end(), isDigit)) {
        token.cls = TokenClass::Symbol;
        return token;
    }
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'g') {
        const std::string_view bare = decoratedText(text);
        if (const std::optional<ChordToken> chord = parseChordToken(bare, {.lowerEnglish = true});
            chord && chord->root.naming == NoteNaming::English) {
            token.cls = TokenClass::LowerChord;
            token.chord = *chord;
            token.chordText = bare;
            return token;
        }
    }
    token.cls = TokenClass::Word;
    return token;
}

// What the line's shape and a chord command take from a token.
struct TokenFacts {
    TokenClass cls = TokenClass::Word;
    bool plain = false;
    bool lower = false;
    bool english = false;
    bool fingering = false;
    bool colonChord = false;  // "Ddim:", "A:": a chord of a legend, or a section's name
    std::uint8_t chordAt = 0; // the chord inside the token, its root's letters first
    std::uint8_t chordSize = 0;
    std::uint8_t lettersSize = 0;

    std::string_view letters(std::string_view token) const
    {
        return token.substr(chordAt, lettersSize);
    }
};

// Chord lines repeat a few tokens thousands of times: one slot per hash remembers each token's
// facts, so most tokens of a long sheet are not parsed again.
class TokenCache {
public:
    TokenFacts facts(std::string_view text, bool first, bool afterLabel, bool afterChord)
    {
        const std::uint8_t flags =
            static_cast<std::uint8_t>(first | afterLabel << 1 | afterChord << 2);
        if (text.size() > sizeof(Slot::text))
            return compute(text, first, afterLabel, afterChord);
        std::uint32_t hash = 2166136261u ^ flags;
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        Slot &slot = m_slots[(hash ^ hash >> 16) & (SlotCount - 1)];
        if (slot.size == text.size() && slot.flags == flags &&
            std::equal(text.begin(), text.end(), slot.text.begin()))
            return slot.facts;
        const TokenFacts found = compute(text, first, afterLabel, afterChord);
        std::copy(text.begin(), text.end(), slot.text.begin());
        slot.size = static_cast<std::uint8_t>(text.size());
        slot.flags = flags;
        slot.facts = found;
        return found;
    }

private:
    // Offsets fit a byte: longer tokens than the slots hold are never cached, and no chord
    // of a longer one is looked at past 255 bytes.
    static TokenFacts compute(std::string_view text, bool first, bool afterLabel, bool afterChord)
    {
        const Token token = classifyToken(text, first, afterLabel, afterChord);
        TokenFacts facts;
        facts.cls = token.cls;
        facts.fingering = token.fingering;
        if (token.cls == TokenClass::Sequence || token.cls == TokenClass::Fused) {
            facts.english = token.chord.root.naming == NoteNaming::English;
            facts.lower = token.chord.root.nameCase == NameCase::Lower;
        }
        if (token.cls == TokenClass::Chord || token.cls == TokenClass::LowerChord) {
            const std::size_t at = static_cast<std::size_t>(token.chordText.data() - text.data());
            if (at + token.chordText.size() > 255) {
                facts.cls = TokenClass::Word;
                return facts;
            }
            facts.plain = token.chord.isPlain();
            facts.lower = token.chord.root.nameCase == NameCase::Lower;
            facts.english = token.chord.root.naming == NoteNaming::English;
            facts.chordAt = static_cast<std::uint8_t>(at);
            facts.chordSize = static_cast<std::uint8_t>(token.chordText.size());
            facts.lettersSize = static_cast<std::uint8_t>(token.chord.root.letters.size());
            facts.colonChord =
                at == 0 && text.size() == token.chordText.size() + 1 && text.back() == ':';
        }
        return facts;
    }

    struct Slot {
        std::array<char, 15> text{};
        std::uint8_t size = 0xFF; // no token yet
        std::uint8_t flags = 0;
        TokenFacts facts;
    };
    static constexpr std::size_t SlotCount = 4096; // a power of two: no division per token
    std::vector<Slot> m_slots = std::vector<Slot>(SlotCount);
};

// "[Re]", "[Sol7]", "[N.C.]", "[*Rit.]": a bracket that holds a chord or marks its text for
// the chord line, as ChordPro's annotations do; "[Coro]" does not.
bool hasBracketChord(std::string_view line)
{
    std::size_t open = line.find('[');
    while (open != std::string_view::npos) {
        const std::size_t close = line.find(']', open + 1);
        if (close == std::string_view::npos)
            return false;
        if (isChordInBrackets(line.substr(open + 1, close - open - 1)))
            return true;
        open = line.find('[', close + 1);
    }
    return false;
}

} // namespace

namespace {

void addToken(std::vector<LineToken> &tokens, const TokenFacts &facts, std::string_view line,
              std::size_t begin, std::size_t end)
{
    LineToken token;
    token.begin = begin;
    token.end = end;
    switch (facts.cls) {
    case TokenClass::Chord:
        // "Ddim:" is a chord only in a legend, where its fingering follows.
        token.role = facts.colonChord ? LineToken::Role::Mark : LineToken::Role::Chord;
        token.chordBegin = begin + facts.chordAt;
        token.chordEnd = token.chordBegin + facts.chordSize;
        token.english = facts.english;
        break;
    case TokenClass::Sequence:
        splitSequence(line.substr(begin, end - begin),
                      [&](std::size_t from, std::size_t to, bool separator) {
                          LineToken part;
                          part.begin = begin + from;
                          part.end = begin + to;
                          part.joined = from > 0;
                          part.role = separator ? LineToken::Role::Mark : LineToken::Role::Chord;
                          if (!separator) {
                              part.chordBegin = part.begin;
                              part.chordEnd = part.end;
                              const std::optional<ChordToken> chord =
                                  parseChordToken(line.substr(part.begin, part.end - part.begin));
                              part.english = chord && chord->root.naming == NoteNaming::English;
                          }
                          tokens.push_back(part);
                      });
        return;
    case TokenClass::Fused:
        splitFused(line.substr(begin, end - begin), [&](std::size_t from, std::size_t to, bool) {
            LineToken part;
            part.begin = part.chordBegin = begin + from;
            part.end = part.chordEnd = begin + to;
            part.joined = from > 0;
            part.role = LineToken::Role::Chord;
            const std::optional<ChordToken> chord =
                parseChordToken(line.substr(part.begin, part.end - part.begin));
            part.english = chord && chord->root.naming == NoteNaming::English;
            tokens.push_back(part);
        });
        return;
    case TokenClass::LowerChord:
        // A chord only when the whole line says so; scanTokens decides.
        token.role = LineToken::Role::Word;
        token.chordBegin = begin + facts.chordAt;
        token.chordEnd = token.chordBegin + facts.chordSize;
        token.english = true;
        token.lowerCase = true;
        break;
    case TokenClass::Word:
        token.role = LineToken::Role::Word;
        break;
    case TokenClass::Symbol:
        if (facts.fingering && !tokens.empty() &&
            tokens.back().chordEnd > tokens.back().chordBegin &&
            tokens.back().role == LineToken::Role::Mark)
            tokens.back().role = LineToken::Role::Chord;
        token.role = LineToken::Role::Mark;
        // The fingering of the chord right before it: a legend.
        token.fingering =
            facts.fingering && !tokens.empty() && tokens.back().role == LineToken::Role::Chord;
        break;
    case TokenClass::NoChord:
    case TokenClass::Dash:
    case TokenClass::Label:
        token.role = LineToken::Role::Mark;
        break;
    }
    tokens.push_back(token);
}

} // namespace

namespace {

// "a", "d", "f#", "bb": how some sheets in English letters write minor chords.
bool isLowerMinor(std::string_view text)
{
    return !text.empty() && text.size() <= 2 && text[0] >= 'a' && text[0] <= 'g' &&
           (text.size() == 1 || text[1] == '#' || text[1] == 'b');
}

// A word that starts as a chord name does: a capital, or "Do", "Re"...
bool firstUpper(std::string_view text)
{
    return !text.empty() && text[0] >= 'A' && text[0] <= 'Z';
}

// A word written as a chord that is none: "SOI-", "SolDa", "H7E"; not "YY" or "Fine".
bool looksLikeChord(std::string_view text)
{
    if (!firstUpper(text) || isLabel(text, true))
        return false;
    // German H and the English letters, or an Italian name.
    return text[0] <= 'H' || startsLikeItalianName(text);
}

// Fewer small-letter chords alone on a line could be a sung "a" or "am".
constexpr int MinLowerCaseChords = 3;

// "Tuning: E A D G B E", "Accordatura: Mi La Re Sol Si Mi": the strings, not chords.
bool isTuningLine(std::string_view line)
{
    std::size_t end = 0;
    while (end < line.size() && !isBlank(line[end]) && line[end] != ':')
        ++end;
    const std::string_view word = line.substr(0, end);
    return equalsIgnoringCase(word, "tuning") || equalsIgnoringCase(word, "accordatura") ||
           equalsIgnoringCase(word, "tune");
}

// The shape of a line, its tokens given to `tokens` when there is one to fill.
LineShape scanTokens(std::string_view line, std::vector<LineToken> *out,
                     std::string_view *unreadable);

// Lyrics that end with chords are told apart last: only a line of text can.
LineShape scan(std::string_view line, std::vector<LineToken> *out,
               std::string_view *unreadable = nullptr, bool inner = false)
{
    const LineShape shape = scanTokens(line, out, unreadable);
    if (shape == LineShape::Text && !inner && trailingChords(line).size > 0) {
        if (out)
            out->clear();
        return LineShape::Inline;
    }
    return shape;
}

LineShape scanTokens(std::string_view line, std::vector<LineToken> *out,
                     std::string_view *unreadable)
{
    if (line.empty())
        return LineShape::Empty;
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i == line.size())
        return LineShape::Blank;
    if (line.find('[') != std::string_view::npos && hasBracketChord(line))
        return LineShape::Inline;
    // "Tuning: E A D G B E" names strings, not chords.
    if (isTuningLine(line.substr(i)))
        return LineShape::Text;

    int chords = 0;
    int rich = 0;
    int italian = 0;
    int english = 0;
    int lowerNotes = 0;
    int others = 0; // labels, symbols, "N.C.": things lyrics do not hold
    int tokens = 0; // everything but dashes
    int words = 0;
    int upperWords = 0;   // words that start like a chord name: "SOI-", "SolDo"
    int upperEnglish = 0; // "C", "G": beside them "a" is A minor
    int lowerMinors = 0;
    int lowerChords = 0; // "em", "f#m", "c7": English chords in small letters
    bool wideGap = false;
    bool firstChordLower = false;
    bool repeatedLowerNote = false;
    std::string_view previousNote;
    bool previousLower = false;
    bool afterLabel = false;
    bool afterChord = false; // "SOL 7": a suffix written apart

    thread_local TokenCache cache;
    std::size_t gapStart = 0;
    bool firstToken = true;
    while (i < line.size()) {
        if (!firstToken) {
            const std::string_view gap = line.substr(gapStart, i - gapStart);
            wideGap = wideGap || gap.size() >= 2 || (gap.size() == 1 && gap[0] == '\t');
        }
        std::size_t end = i;
        while (end < line.size() && !isBlank(line[end]))
            ++end;
        std::string_view text = line.substr(i, end - i);
        // A repeat mark in parentheses may hold blanks: "(2 volte)".
        if (text.front() == '(' && text.find(')') == std::string_view::npos) {
            std::size_t close = line.find(')', end);
            if (close != std::string_view::npos && close - i <= 16 &&
                isRepeatMark(line.substr(i, close + 1 - i))) {
                end = close + 1;
                text = line.substr(i, end - i);
            }
        }
        const TokenFacts token = cache.facts(text, firstToken, afterLabel, afterChord);
        if (out)
            addToken(*out, token, line, i, end);
        afterLabel = token.cls == TokenClass::Label;
        afterChord = token.cls == TokenClass::Chord;
        switch (token.cls) {
        case TokenClass::LowerChord:
            if (isLowerMinor(text)) {
                ++lowerMinors;
                if (out)
                    out->back().lowerMinor = true;
            } else {
                ++lowerChords;
            }
            break;
        case TokenClass::Word:
            // A stray word or two among many chords is a note to the player ("fine", "YY") or a
            // chord mistyped ("SOI-"); more are lyrics.
            if (++words > 2)
                return LineShape::Text;
            if (firstUpper(text))
                ++upperWords;
            // Two words, one of them in small letters, and the line is sung.
            if (words > 1 && upperWords < words)
                return LineShape::Text;
            if (unreadable && unreadable->empty() && looksLikeChord(text))
                *unreadable = text;
            break;
        case TokenClass::Sequence:
        case TokenClass::Fused:
            chords += 2;
            ++rich;
            ++tokens;
            (token.english ? english : italian) += 1;
            previousNote = {};
            break;
        case TokenClass::Dash:
            break;
        case TokenClass::Symbol:
        case TokenClass::Label:
        case TokenClass::NoChord:
            ++others;
            ++tokens;
            break;
        case TokenClass::Chord: {
            ++chords;
            ++tokens;
            if (!token.plain)
                ++rich;
            const bool isLower = token.lower;
            if (token.english) {
                ++english;
                upperEnglish += !isLower;
            } else {
                ++italian;
                if (isLower)
                    ++lowerNotes;
            }
            if (chords == 1)
                firstChordLower = isLower;
            // Sung syllables follow each other closely; the same chord far along is played again.
            if (token.plain && !previousNote.empty() && i - gapStart <= 2 &&
                equalsIgnoringCase(previousNote, token.letters(text)) && (isLower || previousLower))
                repeatedLowerNote = true;
            previousNote = token.plain ? token.letters(text) : std::string_view();
            previousLower = isLower;
            break;
        }
        }
        firstToken = false;
        gapStart = end;
        i = end;
        while (i < line.size() && isBlank(line[i]))
            ++i;
    }

    // Chords in small letters: "a", "d" are minor chords among English capitals ("C a F G"),
    // "f#m" a chord as written among them; a line of small-letter chords alone ("em c am g d")
    // writes all its chords so. Elsewhere they are words ("I am a man").
    if (const int lowerAll = lowerMinors + lowerChords; lowerAll > 0) {
        const bool amongCapitals = italian == 0 && words == 0 &&
                                   (upperEnglish >= 2 || (upperEnglish >= 1 && lowerMinors == 0));
        const bool allLower = chords == 0 && words == 0 && lowerAll >= MinLowerCaseChords;
        if (amongCapitals || allLower) {
            chords += lowerAll;
            tokens += lowerAll;
            english += lowerAll;
            rich += lowerChords;
        } else {
            words += lowerAll;
        }
        if (out) {
            for (LineToken &token : *out) {
                if (!token.lowerCase)
                    continue;
                if (amongCapitals || allLower) {
                    token.role = LineToken::Role::Chord;
                    // Among capitals a lone small letter is the minor; alone, only a case.
                    token.lowerCase = allLower || !token.lowerMinor;
                    token.lowerMinor = token.lowerMinor && !allLower;
                } else {
                    token.lowerCase = false;
                    token.lowerMinor = false;
                }
            }
        }
        if (words > 2)
            return LineShape::Text;
    }
    if (chords == 0)
        return LineShape::Text;
    const bool mixedNaming = italian > 0 && english > 0;
    if (words > 0) {
        if (lowerNotes > 0 || repeatedLowerNote)
            return LineShape::Text;
        if (words == 1 && chords >= 3 && wideGap)
            return LineShape::Chord;
        // A chord mistyped among chords written in capitals: "Do La- Sol Fa Do SolDo",
        // "RE MI7LA LA7". Lyrics with a capital chord name or two keep more words than chords.
        const bool mistyped =
            upperWords == words && !mixedNaming && chords >= 2 * words && (rich > 0 || chords >= 4);
        return mistyped ? LineShape::Chord : LineShape::Text;
    }
    // "La la la", "la  la": a syllable sung over and over, not a chord played again.
    if (repeatedLowerNote)
        return LineShape::Text;
    if (rich > 0 && !mixedNaming)
        return LineShape::Chord;
    if (others > 0)
        return LineShape::Chord;
    // Chords stand over syllables, so their gaps are wider than a word's single blank.
    if (wideGap)
        return LineShape::Chord;
    if (tokens == 1)
        return LineShape::Chord;
    // "E la la": an English letter among Italian notes is a word.
    if (mixedNaming)
        return LineShape::Text;
    if (lowerNotes > 0) {
        // "Do re mi fa sol": a sentence's capital, then words.
        if (!firstChordLower)
            return LineShape::Text;
        return LineShape::Ambiguous;
    }
    return LineShape::Chord;
}

} // namespace

bool isChordInBrackets(std::string_view inside)
{
    // "[[Em]": a bracket doubled by a web page.
    while (!inside.empty() && (isBlank(inside.front()) || inside.front() == '['))
        inside.remove_prefix(1);
    while (!inside.empty() && isBlank(inside.back()))
        inside.remove_suffix(1);
    if (parseChordToken(inside) || isNoChord(inside) || (inside.size() > 1 && inside[0] == '*'))
        return true;
    // "[B   E   B   E]": an intro written in one bracket.
    return inside.find_first_of(" \t") != std::string_view::npos && isChordRun(inside);
}

bool isChordRun(std::string_view text)
{
    thread_local std::vector<LineToken> tokens;
    tokens.clear();
    if (scan(text, &tokens, nullptr, true) != LineShape::Chord)
        return false;
    int count = 0;
    for (const LineToken &token : tokens) {
        if (token.role == LineToken::Role::Word)
            return false;
        count += token.role == LineToken::Role::Chord;
    }
    return count >= 2;
}

LineShape lineShape(std::string_view line)
{
    return scan(line, nullptr);
}

LineShape scanLine(std::string_view line, std::vector<LineToken> &tokens)
{
    tokens.clear();
    const LineShape shape = scan(line, &tokens);
    if (shape != LineShape::Chord && shape != LineShape::Ambiguous)
        tokens.clear();
    return shape;
}

LineShape lineShape(std::string_view line, std::string_view &unreadable)
{
    unreadable = {};
    const LineShape shape = scan(line, nullptr, &unreadable);
    if (shape != LineShape::Chord)
        unreadable = {};
    return shape;
}

TrailingChords trailingChords(std::string_view line)
{
    std::size_t end = line.size();
    while (end > 0 && isBlank(line[end - 1]))
        --end;
    if (end == 0)
        return {};
    // Two chords at least, as a chord line would hold them, and words before them.
    const auto chordsAlone = [](std::string_view chords) { return isChordRun(chords); };
    const auto wordsBefore = [&line](std::size_t at) {
        return scan(line.substr(0, at), nullptr, nullptr, true) == LineShape::Text;
    };
    if (line[end - 1] == ')') {
        const std::size_t open = line.rfind('(', end - 1);
        if (open == std::string_view::npos || !wordsBefore(open))
            return {};
        const std::string_view inside = line.substr(open + 1, end - open - 2);
        if (!chordsAlone(inside))
            return {};
        return {open, inside, line.size() - open};
    }
    // A run after a gap of two blanks or more.
    const std::size_t gap = line.rfind("  ", end);
    if (gap == std::string_view::npos)
        return {};
    std::size_t at = gap;
    while (at < end && isBlank(line[at]))
        ++at;
    if (!chordsAlone(line.substr(at, end - at)) || !wordsBefore(gap))
        return {};
    return {at, line.substr(at, end - at), line.size() - at};
}

std::string_view unreadableChord(std::string_view line)
{
    std::string_view unreadable;
    lineShape(line, unreadable);
    return unreadable;
}

LineKind resolveAmbiguous(LineShape above, LineShape below)
{
    if (above == LineShape::Chord)
        return LineKind::Text;
    if (below == LineShape::Text)
        return LineKind::Chord;
    return LineKind::Text;
}

LineKind kindOf(LineShape shape, LineShape above, LineShape below)
{
    switch (shape) {
    case LineShape::Empty:
        return LineKind::Empty;
    case LineShape::Blank:
        return LineKind::Blank;
    case LineShape::Chord:
        return LineKind::Chord;
    case LineShape::Text:
        return LineKind::Text;
    case LineShape::Inline:
        return LineKind::Inline;
    case LineShape::Ambiguous:
        return resolveAmbiguous(above, below);
    }
    return LineKind::Text;
}

std::vector<LineKind> classifyLines(const Lines &sheet)
{
    std::vector<LineKind> kinds;
    kinds.reserve(sheet.size());
    LineShape above = LineShape::Empty;
    LineShape current = sheet.empty() ? LineShape::Empty : lineShape(sheet[0]);
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        const LineShape below = i + 1 < sheet.size() ? lineShape(sheet[i + 1]) : LineShape::Empty;
        kinds.push_back(kindOf(current, above, below));
        above = current;
        current = below;
    }
    return kinds;
}

bool fitsPosition(LineKind kind, std::size_t index)
{
    switch (kind) {
    case LineKind::Empty:
    case LineKind::Blank:
        return true;
    case LineKind::Chord:
        return index % 2 == 0;
    case LineKind::Text:
        return index % 2 == 1;
    case LineKind::Inline:
        return false;
    }
    return false;
}

std::size_t firstMisplacedLineIn(const Lines &sheet, std::size_t from, std::size_t to)
{
    to = std::min(to, sheet.size());
    if (from >= to)
        return NoMisplacedLine;
    LineShape above = from > 0 ? lineShape(sheet[from - 1]) : LineShape::Empty;
    LineShape current = lineShape(sheet[from]);
    for (std::size_t i = from; i < to; ++i) {
        const LineShape below = i + 1 < sheet.size() ? lineShape(sheet[i + 1]) : LineShape::Empty;
        if (!fitsPosition(kindOf(current, above, below), i))
            return i;
        above = current;
        current = below;
    }
    return NoMisplacedLine;
}

std::size_t firstMisplacedLine(const Lines &sheet, std::size_t from)
{
    return firstMisplacedLineIn(sheet, from, sheet.size());
}

LineKind lineKindAt(const Lines &sheet, std::size_t index)
{
    const LineShape above = index > 0 ? lineShape(sheet[index - 1]) : LineShape::Empty;
    const LineShape below =
        index + 1 < sheet.size() ? lineShape(sheet[index + 1]) : LineShape::Empty;
    return kindOf(lineShape(sheet[index]), above, below);
}

} // namespace melvora
