// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/filewriter.h"
#include "files/textfile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace melvora;

namespace fs = std::filesystem;

namespace {

// Each case holds one file's bytes, the lines they should decode to and the format they should be
// found in; a null writtenBack means that encoding must give back exactly the bytes read.
struct FormatCase {
    const char *name;
    std::string bytes;
    Lines lines;
    TextFormat format;
    const char *writtenBack = nullptr; // when not the bytes read
};

// Order matters only for reading the report: each case is checked alone by TextFormatTest through
// the name given first.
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
    // A line that happens to be valid UTF-8 is cp1252 like the rest of its file.
    {"cp1252_file_with_a_utf8_looking_line",
     "l\xE2\x80\x99"
     "albero\nperch\xE9\n",
     {"l\xC3\xA2\xE2\x82\xAC\xE2\x84\xA2"
      "albero",
      "perché"},
     {TextEncoding::Cp1252, LineEnd::Lf, false, true}},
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
    // Decoding and then encoding with the format found must reproduce the file, so the format must
    // carry the encoding, the line end, the BOM and the final break.
    const DecodedText decoded = decodeText(c.bytes);
    EXPECT_EQ(decoded.lines, c.lines);
    EXPECT_EQ(decoded.format, c.format);
    // An empty optional here would mean a decoded character has no byte in the file's own
    // encoding.
    const std::optional<std::string> written = encodeText(decoded.lines, decoded.format);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, c.writtenBack ? std::string(c.writtenBack) : c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, TextFormatTest, testing::ValuesIn(formatCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TextFormat, NewSheetIsUtf8WithLf)
{
    // A default TextFormat writes UTF-8 with LF, with no BOM and with a final break after the last
    // line.
    EXPECT_EQ(encodeText({"Re", "è"}, TextFormat{}), "Re\nè\n");
}

// é and € each have one cp1252 byte; the arrow has none, so encodeText gives no text at all rather
// than a substitute.
TEST(TextFormat, Cp1252FileRefusesCharactersItLacks)
{
    const TextFormat cp1252{TextEncoding::Cp1252, LineEnd::Lf, false, true};
    EXPECT_EQ(encodeText({"perché €"}, cp1252), "perch\xE9 \x80\n");
    EXPECT_FALSE(encodeText({"Re → Mi"}, cp1252));
}

// The folder is named after the running test and the process id, so forked children and parallel
// runs use separate folders. It is emptied before use and removed when the test ends.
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
    // The tests use this count of direct entries to show that no temporary file is left beside the
    // sheet.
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

// 0 means that stat failed. Comparing inodes before and after a write shows whether the file was
// written in place or replaced by another.
ino_t inode(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

mode_t modeOf(const std::string &path)
{
    struct stat info {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type, so the result compares with plain modes such as 0640.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// limit is the byte ceiling given to readTextFile. systemError is 0 where the refusal comes from
// the writer's own checks and not from a failed call.
struct RefusedCase {
    const char *name;
    std::size_t limit;
    ErrorKind kind;
    int systemError;
    const char *message; // as the window shows it
};

TEST(ReadTextFile, RefusesWhatIsNoSheet)
{
    TempFolder folder;
    // The length is given explicitly so that the NUL bytes stay in the string.
    writeBytes(folder.file("picture.png"), std::string("\x89PNG\0\0", 6));
    writeBytes(folder.file("big.txt"), std::string(100, 'a'));
    fs::create_directory(folder.file("folder"));
    // A pipe with no writer would block the window for good.
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    // The folder and the pipe share NotRegular, but only the folder carries EISDIR. big.txt has
    // 100 bytes, so a limit of 99 refuses it.
    const RefusedCase cases[] = {
        {"missing.txt", MaxSheetFileBytes, ErrorKind::System, ENOENT,
         "il file o la cartella non esiste"},
        {"folder", MaxSheetFileBytes, ErrorKind::NotRegular, EISDIR, "è una cartella"},
        {"pipe", MaxSheetFileBytes, ErrorKind::NotRegular, 0, "non è un file"},
        {"picture.png", MaxSheetFileBytes, ErrorKind::NotText, 0, "non è un file di testo"},
        {"big.txt", 99, ErrorKind::TooLarge, 0, "è troppo grande per un canto"},
    };
    for (const RefusedCase &c : cases) {
        const Result<std::string> read = readTextFile(folder.file(c.name), c.limit);
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.error(), (Error{c.kind, c.message, folder.file(c.name), c.systemError}))
            << c.name;
    }

    // With a limit of 100, the same 100-byte file is read: a file exactly at the limit passes.
    const Result<std::string> read = readTextFile(folder.file("big.txt"), 100);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, std::string(100, 'a'));
}

TEST(WriteFileSafely, ReplacesTheFileAndKeepsItsMode)
{
    TempFolder folder;
    const std::string path = folder.file("canto.txt");
    // The old text is longer than the new one, so a tail left over by an in-place write would show
    // in readBytes.
    writeBytes(path, "old text that is longer than the new one\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    ASSERT_TRUE(writeFileSafely(path, "Sol\n"));
    EXPECT_EQ(readBytes(path), "Sol\n");
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(folder.entries(), 1u) << "no temporary file left behind";
}

// Replaced by a rename, the file would leave its other names with the old text.
TEST(WriteFileSafely, KeepsHardLinksAndMode)
{
    TempFolder folder;
    const std::string path = folder.file("canto.txt"), other = folder.file("copia.txt");
    writeBytes(path, "old text that is longer than the new one\n");
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    fs::create_hard_link(path, other);
    // With a second name present, an unchanged inode shows the text went into the same file and
    // was not renamed over it.
    const ino_t before = inode(path);

    ASSERT_TRUE(writeFileSafely(path, "Sol\n"));
    EXPECT_EQ(readBytes(other), "Sol\n");
    EXPECT_EQ(inode(path), before);
    EXPECT_EQ(fs::hard_link_count(path), 2u);
    EXPECT_EQ(modeOf(path), 0604u);
    // Two entries: canto.txt and copia.txt, with no temporary file left.
    EXPECT_EQ(folder.entries(), 2u);
}

// Written in place, a second writer waits for the first, and a signal for the copy to end: the
// file holds one whole text, never a mix or a part.
TEST(WriteFileSafely, InPlaceWritesWaitForEachOtherAndForSignals)
{
    TempFolder folder;
    const std::string path = folder.file("canto.txt"), other = folder.file("copia.txt");
    writeBytes(path, "old\n");
    fs::create_hard_link(path, other);
    const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The exclusive lock taken on a separate descriptor stands in for a first writer. The hard
    // link makes the write go in place, where it must wait for that lock.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::atomic<bool> done = false;
    std::thread writer([&] {
        EXPECT_TRUE(writeFileSafely(path, "Sol\n"));
        done = true;
    });
    // The check rests on timing: 100 ms is taken as long enough for an unblocked writer to finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done);
    // The text is read through the other name, so an early in-place write would show here.
    EXPECT_EQ(readBytes(other), "old\n");
    ::flock(held, LOCK_UN);
    writer.join();
    ::close(held);
    EXPECT_EQ(readBytes(other), "Sol\n");

    // A SIGINT raised while the text is copied in arrives after it: the child dies by it with the
    // whole new text written.
    const std::string big(8 << 20, 'x');
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGINT, SIG_DFL);
        std::thread interrupt([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::kill(::getpid(), SIGINT);
        });
        interrupt.detach();
        (void)writeFileSafely(path, big);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string after = readBytes(other);
    // Only the exit status is collected. Either the signal came before the write began and the old
    // text stays, or the new text is whole: never part of it.
    EXPECT_TRUE(after == "Sol\n" || after == big) << after.size() << " bytes";
}

TEST(WriteFileSafely, NewFileTakesTheUmask)
{
    TempFolder folder;
    // A new file given mode 0666 less umask 027 gets 0640, the mode expected below.
    const mode_t old = ::umask(027);
    const Result<void> written = writeFileSafely(folder.file("nuovo.txt"), "Re\n");
    ::umask(old);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(folder.file("nuovo.txt")), 0640u);
}

TEST(WriteFileSafely, WritesThroughALink)
{
    TempFolder folder;
    writeBytes(folder.file("real.txt"), "Re\n");
    fs::create_symlink(folder.file("real.txt"), folder.file("link.txt"));
    ASSERT_TRUE(writeFileSafely(folder.file("link.txt"), "Mi\n"));
    // The link must survive the write, with the text landing in the file it names.
    EXPECT_TRUE(fs::is_symlink(folder.file("link.txt")));
    EXPECT_EQ(readBytes(folder.file("real.txt")), "Mi\n");
}

// As the shell's ">" does: a link to a file not made yet makes that file, and stays a link.
TEST(WriteFileSafely, FollowsADanglingLinkToTheFileItNames)
{
    TempFolder folder;
    fs::create_directory(folder.file("sotto"));
    // A relative target is resolved from the link's own folder (sotto/../vero-b.txt). c.txt
    // reaches vero-d.txt through d.txt.
    const struct {
        const char *name;
        std::string link, target, made;
    } cases[] = {
        {"absolute", folder.file("a.txt"), folder.file("vero-a.txt"), folder.file("vero-a.txt")},
        {"relative_from_its_folder", folder.file("sotto/b.txt"), "../vero-b.txt",
         folder.file("vero-b.txt")},
        {"through_a_second_link", folder.file("c.txt"), "d.txt", folder.file("vero-d.txt")},
    };
    // d.txt is made before the loop, so the chain through it already exists when c.txt is written.
    fs::create_symlink("vero-d.txt", folder.file("d.txt"));
    for (const auto &c : cases) {
        fs::create_symlink(c.target, c.link);
        ASSERT_TRUE(writeFileSafely(c.link, "Mi\n")) << c.name;
        EXPECT_TRUE(fs::is_symlink(c.link)) << c.name;
        EXPECT_EQ(readBytes(c.made), "Mi\n") << c.name;
        // Reading through the link checks that it now names the new file.
        EXPECT_EQ(readBytes(c.link), "Mi\n") << c.name;
    }
    // A link into a folder that is not there fails as the shell does.
    fs::create_symlink(folder.file("manca/e.txt"), folder.file("e.txt"));
    const Result<void> missing = writeFileSafely(folder.file("e.txt"), "Mi\n");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().systemError, ENOENT);
}

// "cat > canto.txt" works on a file the user may write in a folder they may not: so does the
// writer, into the file itself. Run as another user when the tests run as root, whom no folder
// stops.
TEST(WriteFileSafely, WritableFileInAFolderItCannotWriteIsWrittenInPlace)
{
    TempFolder folder;
    // Others may pass through the test folder, so uid 65534 can reach chiusa after dropping root.
    fs::permissions(folder.file(""), fs::perms::owner_all | fs::perms::others_exec);
    fs::create_directory(folder.file("chiusa"));
    const std::string path = folder.file("chiusa/canto.txt");
    writeBytes(path, "vecchio testo, pi\xc3\xb9 lungo\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                              fs::perms::others_write);
    const ino_t before = inode(path);
    // No one may write in chiusa, so neither a temporary file nor a new file can be made there;
    // only the others-writable file itself can be written.
    fs::permissions(folder.file("chiusa"), fs::perms::owner_read | fs::perms::owner_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As root, the child becomes uid and gid 65534, whom folder permissions do stop; exit 3
        // reports that the switch failed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const bool written = writeFileSafely(path, "Sol\n").has_value();
        const Result<void> refused = writeFileSafely(folder.file("chiusa/nuovo.txt"), "Sol\n");
        ::_exit(!written ? 1 : refused || refused.error().systemError != EACCES ? 2 : 0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    // Write permission is given back before the checks, so that TempFolder can remove the folder
    // whatever they find.
    fs::permissions(folder.file("chiusa"), fs::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readBytes(path), "Sol\n");
    EXPECT_EQ(inode(path), before);
    // Only canto.txt is in chiusa: nothing was created beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("chiusa")), {}), 1);
}

// Extended attributes (ACLs among them) go with the file, whichever way it is written.
TEST(WriteFileSafely, KeepsExtendedAttributes)
{
    TempFolder folder;
    const std::string path = folder.file("canto.txt");
    const std::string note = "nota del coro";
    // The first pass has one name, so the writer may replace the file; the second adds a hard
    // link, so it writes in place. The attribute must survive both.
    for (const bool linked : {false, true}) {
        writeBytes(path, "vecchio\n");
        if (linked)
            fs::create_hard_link(path, folder.file("copia.txt"));
        // GTEST_SKIP returns from the whole test, so the linked pass is skipped too.
        if (::setxattr(path.c_str(), "user.melvora", note.data(), note.size(), 0) != 0)
            GTEST_SKIP() << "this file system keeps no user attributes";
        ASSERT_TRUE(writeFileSafely(path, "Sol\n")) << linked;
        EXPECT_EQ(readBytes(path), "Sol\n") << linked;
        // The buffer of 64 bytes is larger than the note; getxattr returns the real size, used by
        // the resize below.
        std::string kept(64, '\0');
        const ssize_t size = ::getxattr(path.c_str(), "user.melvora", kept.data(), kept.size());
        ASSERT_GE(size, 0) << linked << ": " << std::strerror(errno);
        kept.resize(std::size_t(size));
        EXPECT_EQ(kept, note) << linked;
    }
}

// A run that writes its result back to the file it reads holds the file's lock from the reading
// to the end of the writing: a second such run waits, then reads the first one's whole text,
// whether the first replaced the file by rename or wrote into it.
TEST(InputFile, RewriteLockSpansTheReadAndTheWrite)
{
    TempFolder folder;
    const std::string path = folder.file("canto.txt");
    constexpr ReadRules rules{MaxSheetFileBytes, true, true};
    const auto readAll = [](InputFile &in) {
        std::string bytes;
        EXPECT_TRUE(in.readBlocks([&bytes](std::string_view block) {
            bytes.append(block);
            return true;
        }));
        return bytes;
    };
    for (const bool linked : {false, true}) {
        writeBytes(path, "Do\n");
        if (linked)
            fs::create_hard_link(path, folder.file("copia.txt"));
        std::string seenBySecond;
        std::atomic<bool> opened = false;
        std::thread second;
        {
            // Giving the file's own path as the destination marks the run as a rewrite, and the
            // file is locked from this open on.
            Result<InputFile> first = InputFile::open(path, rules, path);
            ASSERT_TRUE(first);
            EXPECT_TRUE(first->lockedForRewrite());
            EXPECT_EQ(readAll(*first), "Do\n");
            // The second run opens the same file for rewrite and must block until the first one's
            // InputFile is gone.
            second = std::thread([&] {
                Result<InputFile> in = InputFile::open(path, rules, path);
                opened = true;
                if (in)
                    seenBySecond = readAll(*in);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(opened) << linked;
            // The lock is this run's own: its writer must not wait for it.
            EXPECT_TRUE(writeFileSafely(path, allOf("Re\n"), SpecialTargets::Refuse, &*first));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Even after the write, the second run is still held, because the lock lasts until
            // first leaves scope at the closing brace below.
            EXPECT_FALSE(opened) << linked;
        }
        second.join();
        // The second run reads only after the first is destroyed, so it sees the whole new text
        // and never the old text or part of the new.
        EXPECT_EQ(seenBySecond, "Re\n") << linked;
        // In the first pass copia.txt does not exist; this form of remove then returns false
        // without throwing.
        fs::remove(folder.file("copia.txt"));
    }
    // Read to write elsewhere, the file is not locked.
    const Result<InputFile> plain = InputFile::open(path, rules, folder.file("altro.txt"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->lockedForRewrite());
}

TEST(WriteFileSafely, FailureSaysWhyAndLeavesNothing)
{
    TempFolder folder;
    const std::string missing = folder.file("no/canto.txt");
    // A missing parent folder fails with ENOENT and the message shown to the user.
    const Result<void> missingFolder = writeFileSafely(missing, "Re\n");
    ASSERT_FALSE(missingFolder);
    EXPECT_EQ(missingFolder.error(),
              (Error{ErrorKind::System, "il file o la cartella non esiste", missing, ENOENT}));

    fs::create_directory(folder.file("cartella"));
    const Result<void> intoFolder = writeFileSafely(folder.file("cartella"), "Re\n");
    ASSERT_FALSE(intoFolder);
    EXPECT_EQ(intoFolder.error().kind, ErrorKind::NotRegular);
    EXPECT_EQ(intoFolder.error().message, "è una cartella");
    // One entry, cartella itself: the failed writes left no temporary file.
    EXPECT_EQ(folder.entries(), 1u);
}

// A producer that fails halfway (a read error) leaves the old text whole, whether the file is
// replaced or, having other names, written in place.
TEST(WriteFileSafely, FailedProducerLeavesTheFileAsItWas)
{
    TempFolder folder;
    const std::string path = folder.file("canto.txt");
    const Error readError{ErrorKind::System, "permesso negato", "origine.txt", EACCES};
    // 200000 bytes are sent before the error, so the writer must throw away text already taken in,
    // not just refuse an empty start.
    const ByteProducer failing = [&readError](const ByteSink &write) -> Result<void> {
        write(std::string(200000, 'x'));
        return readError;
    };
    for (const bool linked : {false, true}) {
        writeBytes(path, "vecchio\n");
        if (linked)
            fs::create_hard_link(path, folder.file("copia.txt"));
        const Result<void> written = writeFileSafely(path, failing);
        ASSERT_FALSE(written) << linked;
        // The producer's own error comes back unchanged, not replaced by a write error.
        EXPECT_EQ(written.error(), readError) << linked;
        EXPECT_EQ(readBytes(path), "vecchio\n") << linked;
        // In the linked pass copia.txt is the second entry; neither pass may leave a temporary
        // file.
        EXPECT_EQ(folder.entries(), linked ? 2u : 1u) << linked;
    }
}

// A handler may only store to a volatile sig_atomic_t. The plain assignment below avoids ++, which
// C++20 deprecates on volatile objects.
volatile std::sig_atomic_t hangupsSeen = 0;
extern "C" void countHangup(int)
{
    hangupsSeen = hangupsSeen + 1;
}

// The window handles SIGTERM to save its sheet first: a write under way must not take that over.
TEST(WriteFileSafely, KeepsTheProgramsOwnSignalHandler)
{
    TempFolder folder;
    const std::string path = folder.file("canto.txt");
    // The handler installed here is the program's own; the old one is saved so it can be restored
    // after the test.
    struct sigaction own {
    }, old{};
    own.sa_handler = countHangup;
    ::sigaction(SIGHUP, &own, &old);
    hangupsSeen = 0;
    const ByteProducer signalled = [](const ByteSink &write) -> Result<void> {
        write("Do\n");
        ::raise(SIGHUP);
        write("la\n");
        return {};
    };
    EXPECT_TRUE(writeFileSafely(path, signalled));
    ::sigaction(SIGHUP, &old, nullptr);
    // The handler ran exactly once: the writer neither replaced it nor swallowed the signal.
    EXPECT_EQ(hangupsSeen, 1);
    // The text is whole despite the signal arriving in the middle of it.
    EXPECT_EQ(readBytes(path), "Do\nla\n");
    EXPECT_EQ(folder.entries(), 1u);
}

// The window refuses a device; melvora-cli writes into it as a redirection would.
TEST(WriteFileSafely, SpecialTargets)
{
    // By default a device is refused with NotRegular, the same kind as a folder or a pipe.
    const Result<void> refused = writeFileSafely("/dev/null", "Re\n");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::NotRegular);
    EXPECT_EQ(refused.error().message, "non è un file");

    EXPECT_TRUE(writeFileSafely("/dev/null", "Re\n", SpecialTargets::WriteInto));
    // /dev/full reports ENOSPC on write; the error names the device as its place.
    const Result<void> full = writeFileSafely("/dev/full", "Re\n", SpecialTargets::WriteInto);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().systemError, ENOSPC);
    EXPECT_EQ(full.error().place, "/dev/full");
}

} // namespace
