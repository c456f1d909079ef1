// SPDX-License-Identifier: GPL-3.0-or-later
#include "songbook/booklist.h"

#include <gtest/gtest.h>

using namespace melvora;

namespace {

using Kind = BookEntry::Kind;

TEST(BookList, ReadsTitleSongsCommandsAndRemarks)
{
    const ParsedList parsed = parseBookList({
        "# Messa di Pasqua",
        "Titolo: Canti della Veglia",
        "",
        "canti/alleluia.txt to-key:Sol",
        "C031   capo:3 align",
        "  \"canti/Il mio canto.cho\" up:2",
        "codice:A.7",
        "./C032",
        "# fine",
    });
    EXPECT_TRUE(parsed.problems.empty());
    const BookList &list = parsed.list;
    EXPECT_EQ(list.title, "Canti della Veglia");
    ASSERT_EQ(list.entries.size(), 5u);
    EXPECT_EQ(list.entries[0].kind, Kind::File);
    EXPECT_EQ(list.entries[0].reference, "canti/alleluia.txt");
    EXPECT_EQ(list.entries[0].commands, (std::vector<std::string>{"to-key:Sol"}));
    // Line numbers are 1-based and count every input line, remarks and blanks included.
    EXPECT_EQ(list.entries[0].line, 4u);
    // A remark is attached to the entry that follows it.
    EXPECT_EQ(list.entries[0].remarks, (std::vector<std::string>{"# Messa di Pasqua"}));
    // A bare code reads as a catalogue entry. The same code behind "./" reads as a file, as entry
    // 4 shows.
    EXPECT_EQ(list.entries[1].kind, Kind::Catalogue);
    EXPECT_EQ(list.entries[1].reference, "C031");
    EXPECT_EQ(list.entries[1].commands, (std::vector<std::string>{"capo:3", "align"}));
    // Quotes let a file name hold blanks. The quotes and the leading blanks are not kept in the
    // reference.
    EXPECT_EQ(list.entries[2].reference, "canti/Il mio canto.cho");
    EXPECT_EQ(list.entries[3].kind, Kind::Catalogue);
    // The "codice:" prefix forces a catalogue code even where the text, such as "A.7", would
    // otherwise read as a file.
    EXPECT_EQ(list.entries[3].reference, "A.7");
    EXPECT_EQ(list.entries[4].kind, Kind::File);
    EXPECT_EQ(list.entries[4].reference, "./C032");
    // Remarks after the last entry have no entry to attach to and are kept apart.
    EXPECT_EQ(list.closingRemarks, (std::vector<std::string>{"# fine"}));
}

TEST(BookList, NamesTheLinesThatReadAsNoSong)
{
    const ParsedList parsed = parseBookList({"a.txt", "\"b c.txt up", "codice:", "d.txt"});
    ASSERT_EQ(parsed.problems.size(), 2u);
    EXPECT_EQ(parsed.problems[0].line, 2u);
    EXPECT_EQ(parsed.problems[0].english, "unclosed quote");
    EXPECT_EQ(parsed.problems[1].line, 3u);
    ASSERT_EQ(parsed.list.entries.size(), 2u);
    // The entries that remain keep their own line numbers, not their positions.
    EXPECT_EQ(parsed.list.entries[1].line, 4u);
}

TEST(BookList, WritesWhatItReadsBack)
{
    BookList list;
    list.title = "Natale";
    auto entry = [](Kind kind, std::string reference, std::vector<std::string> commands) {
        BookEntry e;
        e.kind = kind;
        e.reference = std::move(reference);
        e.commands = std::move(commands);
        return e;
    };
    list.entries = {
        entry(Kind::File, "canti/notte santa.txt", {"to-key:Re"}),
        entry(Kind::File, "/home/anna/Tu scendi \"dalle\" stelle.cho", {}),
        entry(Kind::File, "README", {"up:2"}),  // would read as a code
        entry(Kind::File, "#1.txt", {}),        // would read as a remark
        entry(Kind::File, "Titolo: x.txt", {}), // would read as the title
        entry(Kind::Catalogue, "C031", {"capo:3"}),
        entry(Kind::Catalogue, "A.7", {}), // would read as a file
        entry(Kind::Catalogue, "codice:x", {}),
    };
    list.entries[0].remarks = {"# Vigilia"};
    list.closingRemarks = {"# fine"};
    // A Sheet entry holds pasted lines instead of a reference, so the writer has nothing to name
    // it by.
    BookEntry open;
    open.kind = Kind::Sheet;
    open.sheet = {"Re", "Gloria"};
    list.entries.insert(list.entries.begin() + 1, open);

    const Lines written = writeBookList(list);
    // The title comes first, then the first entry's remarks before that entry.
    EXPECT_EQ(written.front(), "Titolo: Natale");
    EXPECT_EQ(written[1], "# Vigilia");
    // The name with a blank is written in quotes, with its commands after it.
    EXPECT_EQ(written[2], "\"canti/notte santa.txt\" to-key:Re");
    const ParsedList back = parseBookList(written);
    EXPECT_TRUE(back.problems.empty());
    // Every other entry, including the names with embedded quotes or a leading "#" or "Titolo:",
    // must read back as one entry with no problem.
    ASSERT_EQ(back.list.entries.size(), list.entries.size() - 1) << "the open sheet has no file";
    // The sheet is removed from the expectation so the indexes of both lists line up.
    list.entries.erase(list.entries.begin() + 1);
    EXPECT_EQ(back.list.title, list.title);
    EXPECT_EQ(back.list.closingRemarks, list.closingRemarks);
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const BookEntry &a = back.list.entries[i];
        const BookEntry &b = list.entries[i];
        EXPECT_EQ(a.kind, b.kind) << b.reference;
        // "./" keeps a bare file name from reading as a code, and names the same file.
        EXPECT_EQ(a.reference, b.reference == "README" ? "./README" : b.reference);
        EXPECT_EQ(a.commands, b.commands) << b.reference;
        EXPECT_EQ(a.remarks, b.remarks) << b.reference;
    }
}

TEST(BookList, TellsAListFromASheet)
{
    const struct {
        const char *name;
        Lines lines;
        bool list;
    } cases[] = {
        {"songs and commands", {"a.txt to-key:Sol", "C031", "# remark"}, true},
        {"title and one code", {"Titolo: Messa", "C031 capo:2"}, true},
        {"a sheet", {"Re        La", "Scende la sera sul mare"}, false},
        {"a chord line alone", {"Do Sol"}, false},
        {"title alone", {"Titolo: Messa"}, false},
        {"empty", {}, false},
        {"a quote left open", {"\"a.txt"}, false},
        {"a file with a mistyped command", {"a.txt transpose", "C031 up:11"}, true},
        {"a code with a mistyped command", {"C031 transpose"}, false},
    };
    // A mistyped command after a file name still leaves a list, while one after a code does not. A
    // title or a quote left open is not enough on its own.
    for (const auto &c : cases)
        EXPECT_EQ(looksLikeBookList(c.lines), c.list) << c.name;
}

} // namespace
