// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/cataloguefile.h"
#include "tests/support/resultof.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace melvora;
using namespace melvora::testsupport;

namespace {

const std::string dataDir = MELVORA_SAMPLE_DATA_DIR;
const std::string cataloguePath = dataDir + "crd.txt";

// label is the start of the count line. line picks that line out of a SongView. suffixes are the
// file-name endings, one per slot. magic is the first bytes every such file must have.
struct MediaKind {
    const char *label;
    std::string SongView::*line;
    const char *folder;
    std::vector<std::string> suffixes; // in the launcher's row order
    const char *magic;
};

// Midi and Karaoke share the mid/ folder, so their suffixes must never overlap. A count of n means
// the first n suffixes of its kind exist and no others do.
const MediaKind mediaKinds[] = {
    {"Spartiti: ",
     &SongView::scoreLine,
     "pdf/",
     {"a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf", "f.pdf"},
     "%PDF-"},
    {"Midi: ",
     &SongView::midiLine,
     "mid/",
     {"m.mid", "n.mid", "o.mid", "p.mid", "q.mid", "r.mid", "s.mid", "t.mid", "u.mid", "v.mid",
      "w.mid", "x.mid"},
     "MThd"},
    {"Karaoke: ",
     &SongView::karaokeLine,
     "mid/",
     {"k.mid", "l.mid", "y.mid", "z.mid", "kk.mid", "ll.mid", "yy.mid", "zz.mid"},
     "MThd"},
    {"Mp3: ", &SongView::mp3Line, "mp3/", {"a.mp3", "b.mp3", "c.mp3"}, "ID3"},
};

// Reads at most size bytes from the start of the file. A shorter or missing file leaves NUL bytes
// in the string, so the comparison with the magic bytes fails.
std::string head(const std::string &path, std::size_t size)
{
    std::string bytes(size, '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), std::streamsize(size));
    return bytes;
}

TEST(SampleCatalogue, ListsAndTotals)
{
    // The sample must list at least 25 songs with unique codes, and every count line must read
    // without an error.
    const ListScanResult all = valueOf(listScan(cataloguePath));
    EXPECT_GE(all.titleEntries.size(), 25u);
    const std::set<std::string> codes(all.codes.begin(), all.codes.end());
    EXPECT_EQ(codes.size(), all.codes.size()) << "codes are unique";
    EXPECT_EQ(errorOf(countScan(cataloguePath)), "no error");
    for (std::size_t i = 0; i < all.titleEntries.size(); ++i) {
        const std::string &entry = all.titleEntries[i];
        // Each listed entry must be valid UTF-8 and hold exactly one '[', the one that opens the
        // author.
        EXPECT_TRUE(isValidUtf8(entry)) << entry;
        EXPECT_EQ(std::count(entry.begin(), entry.end(), '['), 1) << entry;
        // No other line of the file may equal a title, or the lookup would read from there too.
        const SongView view = valueOf(titleLookup(cataloguePath, titleKey(entry)));
        EXPECT_EQ(view.matches, 1) << entry;
        // The lists share their order, so entry i and code i belong to the same song.
        EXPECT_EQ(view.code, all.codes[i]) << entry;
    }
}

// Each count line names exactly the files shipped, in the order the launcher lists them.
TEST(SampleCatalogue, CountsMatchTheShippedMedia)
{
    // Collects the normalized path of every media file a count names. The second loop then
    // requires every file in the media folders to be among them.
    std::set<std::filesystem::path> listed;
    for (const std::string &code : valueOf(listScan(cataloguePath)).codes) {
        const SongView view = valueOf(codeLookup(cataloguePath, code));
        for (const MediaKind &kind : mediaKinds) {
            // countValue reads the number from the count line that starts with the given label.
            const std::int32_t count = valueOf(countValue(view.*kind.line, kind.label));
            ASSERT_GE(count, 0) << code;
            ASSERT_LE(std::size_t(count), kind.suffixes.size()) << code;
            for (std::size_t i = 0; i < kind.suffixes.size(); ++i) {
                const std::string path = dataDir + kind.folder + code + kind.suffixes[i];
                const bool shipped = std::filesystem::exists(path);
                // Slot i must exist exactly when it falls below the count. A count of 2 needs the
                // first two suffixes present and every later one absent.
                EXPECT_EQ(shipped, i < std::size_t(count)) << path;
                if (shipped) {
                    listed.insert(std::filesystem::path(path).lexically_normal());
                    EXPECT_EQ(head(path, std::strlen(kind.magic)), kind.magic) << path;
                }
            }
        }
    }
    // A media folder the sample does not ship is skipped rather than failing the test.
    for (const char *folder : {"mid", "pdf", "mp3"}) {
        if (!std::filesystem::exists(dataDir + folder))
            continue;
        for (const auto &file : std::filesystem::directory_iterator(dataDir + folder)) {
            // A note for the user beside the media is no media file.
            if (file.path().extension() == ".txt")
                continue;
            EXPECT_TRUE(listed.count(file.path().lexically_normal()))
                << "not counted: " << file.path();
        }
    }
}

TEST(SampleCatalogue, UseLinesAndSongSheets)
{
    // One or more three-digit numbers from 001 to 051, separated by single blanks.
    const std::regex useLine(R"(0(0[1-9]|[1-4][0-9]|5[01])( 0(0[1-9]|[1-4][0-9]|5[01]))*)");
    // An Italian note name, an optional sharp or flat, an optional minor sign (m or -), an
    // optional extension, and an optional slash bass note.
    const std::regex chord(
        R"((Do|Re|Mi|Fa|Sol|La|Si)(#|b)?(m|-)?(7|maj7|6|9|sus4|sus2|dim|\+)?(/(Do|Re|Mi|Fa|Sol|La|Si)(#|b)?)?)");
    for (const std::string &code : valueOf(listScan(cataloguePath)).codes) {
        const SongView view = valueOf(codeLookup(cataloguePath, code));
        EXPECT_TRUE(std::regex_match(view.use, useLine)) << code << ": " << view.use;
        EXPECT_FALSE(view.text.empty()) << code;
        // Lines alternate chord and lyric, starting with chords, so every even-indexed line must
        // hold only chord words.
        EXPECT_EQ(view.text.size() % 2, 0u) << code << ": chord and lyric lines go in pairs";
        for (std::size_t i = 0; i < view.text.size(); i += 2) {
            std::istringstream words(view.text[i]);
            for (std::string word; words >> word;)
                EXPECT_TRUE(std::regex_match(word, chord)) << code << " line " << i << ": " << word;
        }
    }
}

} // namespace
