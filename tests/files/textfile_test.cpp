// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace melvora;

namespace fs = std::filesystem;

namespace {

struct FormatCase {
    const char *name;
    std::string bytes;
    Lines lines;
    TextFormat format;
    const char *writtenBack = nullptr; // when not the bytes read
};

const FormatCase formatCases[] = {
    {"utf8_lf", "Re Mi\nAndate\n", {"Re Mi", "Andate"}, {}},
    {"windows_crlf_kept",
     "Re\r\nperché\r\n",
     {"Re", "perché"},
     {TextEncoding::Utf8, LineEnd::CrLf, false, true}},
    {"old_mac_cr_kept", "Re\rMi\r", {"Re", "Mi"}, {TextEncoding::Utf8, LineEnd::Cr, false, true}},
    {"no_final_break_kept",
     "Re\nMi",
     {"Re", "Mi"},
     {TextEncoding::Utf8, LineEnd::Lf, false, false}},
    {"cp1252_read_as_such_and_written_back",
     "perch\xE9 \x80\r\n",
     {"perché €"},
     {TextEncoding::Cp1252, LineEnd::CrLf, false, true}},
    {"bom_kept_out_of_the_first_line",
     "\xEF\xBB\xBFSol\n",
     {"Sol"},
     {TextEncoding::Utf8, LineEnd::Lf, true, true}},
    {"empty_file", "", {}, {}},
    {"mixed_ends_written_with_the_most_used",
     "a\r\nb\r\nc\n",
     {"a", "b", "c"},
     {TextEncoding::Utf8, LineEnd::CrLf, false, true},
     "a\r\nb\r\nc\r\n"},
};

class TextFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(TextFormatTest, ReadAndWrittenBackAsItWas)
{
    const FormatCase &c = GetParam();
    const DecodedText decoded = decodeText(c.bytes);
    EXPECT_EQ(decoded.lines, c.lines);
    EXPECT_EQ(decoded.format, c.format);
    const std::optional<std::string> written = encodeText(decoded.lines, decoded.format);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, c.writtenBack ? std::string(c.writtenBack) : c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, TextFormatTest, testing::ValuesIn(formatCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TextFormat, NewSheetIsUtf8WithLf)
{
    EXPECT_EQ(encodeText({"Re", "è"}, TextFormat{}), "Re\nè\n");
}

TEST(TextFormat, Cp1252FileRefusesCharactersItLacks)
{
    const TextFormat cp1252{TextEncoding::Cp1252, LineEnd::Lf, false, true};
    EXPECT_EQ(encodeText({"perché €"}, cp1252), "perch\xE9 \x80\n");
    EXPECT_FALSE(encodeText({"Re → Mi"}, cp1252));
}

class TempFolder {
public:
    TempFolder()
    {
        const auto *info = testing::UnitTest::GetInstance()->current_test_info();
        m_path = fs::path(testing::TempDir()) /
                 (std::string("melvora_files_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    std::string file(const std::string &name) const { return (m_path / name).string(); }
    std::size_t entries() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_path), {}));
    }

private:
    fs::path m_path;
};

void writeBytes(const std::string &path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::string &path)
{
    std::ostringstream out;
    out << std::ifstream(path, std::ios::binary).rdbuf();
    return out.str();
}

TEST(ReadTextFile, RefusesWhatIsNoSheet)
{
    TempFolder folder;
    std::string bytes = "untouched";

    EXPECT_EQ(readTextFile(folder.file("missing.txt"), bytes).errorNumber, ENOENT);
    EXPECT_EQ(readTextFile(folder.file(""), bytes).problem, FileProblem::NotRegular);

    writeBytes(folder.file("picture.png"), std::string("\x89PNG\0\0", 6));
    EXPECT_EQ(readTextFile(folder.file("picture.png"), bytes).problem, FileProblem::NotText);

    writeBytes(folder.file("big.txt"), std::string(100, 'a'));
    EXPECT_EQ(readTextFile(folder.file("big.txt"), bytes, 99).problem, FileProblem::TooLarge);

    // A pipe with no writer would block the window for good.
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    EXPECT_EQ(readTextFile(folder.file("pipe"), bytes).problem, FileProblem::NotRegular);

    EXPECT_EQ(bytes, "untouched");
    EXPECT_TRUE(readTextFile(folder.file("big.txt"), bytes, 100).ok());
    EXPECT_EQ(bytes, std::string(100, 'a'));
}

TEST(WriteFileAtomically, ReplacesTheFileAndKeepsItsMode)
{
    TempFolder folder;
    const std::string path = folder.file("canto.txt");
    writeBytes(path, "old text that is longer than the new one\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    ASSERT_TRUE(writeFileAtomically(path, "Sol\n").ok());
    EXPECT_EQ(readBytes(path), "Sol\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.entries(), 1u) << "no temporary file left behind";
}

TEST(WriteFileAtomically, NewFileTakesTheUmask)
{
    TempFolder folder;
    const mode_t old = ::umask(027);
    const FileStatus status = writeFileAtomically(folder.file("nuovo.txt"), "Re\n");
    ::umask(old);
    ASSERT_TRUE(status.ok());
    struct stat info {};
    ASSERT_EQ(::stat(folder.file("nuovo.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(WriteFileAtomically, WritesThroughALink)
{
    TempFolder folder;
    writeBytes(folder.file("real.txt"), "Re\n");
    fs::create_symlink(folder.file("real.txt"), folder.file("link.txt"));
    ASSERT_TRUE(writeFileAtomically(folder.file("link.txt"), "Mi\n").ok());
    EXPECT_TRUE(fs::is_symlink(folder.file("link.txt")));
    EXPECT_EQ(readBytes(folder.file("real.txt")), "Mi\n");
}

TEST(WriteFileAtomically, FailureSaysWhyAndLeavesNothing)
{
    TempFolder folder;
    const FileStatus missingFolder = writeFileAtomically(folder.file("no/canto.txt"), "Re\n");
    EXPECT_EQ(missingFolder.problem, FileProblem::System);
    EXPECT_EQ(missingFolder.errorNumber, ENOENT);

    fs::create_directory(folder.file("cartella"));
    EXPECT_EQ(writeFileAtomically(folder.file("cartella"), "Re\n").problem,
              FileProblem::NotRegular);
    EXPECT_EQ(folder.entries(), 1u);
}

} // namespace
