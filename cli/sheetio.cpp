// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sheetio.h"

#include "files/fdio.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace melvora {

namespace fs = std::filesystem;

namespace {

std::string describe(std::string_view what, const std::string &path, int error)
{
    return std::string(what) + " '" + path + "': " + std::strerror(error);
}

// Writes through a small buffer: joining a large sheet first would double its memory.
class BufferedOutput {
public:
    explicit BufferedOutput(int fd) : m_fd(fd) { m_buffer.reserve(bufferSize); }

    bool put(const Lines &lines)
    {
        for (const auto &line : lines) {
            if (m_buffer.size() + line.size() + 1 > bufferSize && !flush())
                return false;
            if (line.size() + 1 > bufferSize) {
                if (!writeAll(m_fd, line) || !writeAll(m_fd, "\n"))
                    return fail();
                m_written += line.size() + 1;
                continue;
            }
            m_buffer += line;
            m_buffer += '\n';
        }
        return true;
    }
    bool flush()
    {
        if (!writeAll(m_fd, m_buffer))
            return fail();
        m_written += m_buffer.size();
        m_buffer.clear();
        return true;
    }
    int error() const { return m_error; }
    std::size_t written() const { return m_written; }

private:
    static constexpr std::size_t bufferSize = 1 << 16;
    bool fail()
    {
        m_error = errno ? errno : EIO;
        return false;
    }
    int m_fd;
    int m_error = 0;
    std::size_t m_written = 0;
    std::string m_buffer;
};

// The producer's lines into fd. Returns the producer's error, or fills writeError when writing
// failed; both empty and zero when everything went out.
std::string writeProduced(int fd, const SheetProducer &produce, int &writeError)
{
    BufferedOutput out(fd);
    std::string error = produce([&out](const Lines &batch) { return out.put(batch); });
    if (error.empty() && out.error() == 0)
        out.flush();
    writeError = out.error();
    return error;
}

bool writeLines(int fd, const Lines &lines)
{
    BufferedOutput out(fd);
    return out.put(lines) && out.flush();
}

// Read in blocks, split as the whole text would be, each block's complete lines handed over.
int readBatches(int fd, const LineBatchReader &take)
{
    constexpr std::size_t blockSize = 1 << 16;
    std::string block(blockSize, '\0');
    LineSplitter splitter;
    Lines batch;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), blockSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        splitter.feed(std::string_view(block.data(), static_cast<std::size_t>(n)), batch);
        if (!batch.empty() && !take(batch))
            return 0;
        batch.clear();
    }
    splitter.finish(batch);
    if (!batch.empty())
        take(batch);
    return 0;
}

int readLines(int fd, Lines &lines)
{
    // A file is read twice: counting the breaks first lets the line array be sized once.
    struct stat info {};
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    if (start >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::size_t breaks = 0;
        char chunk[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                break;
            breaks += static_cast<std::size_t>(std::count(chunk, chunk + n, '\n'));
        }
        // Back to where the text started, which for an inherited input need not be offset 0.
        if (::lseek(fd, start, SEEK_SET) != start)
            return errno;
        lines.reserve(breaks + 2);
    }

    return readBatches(fd, [&lines](Lines &batch) {
        std::move(batch.begin(), batch.end(), std::back_inserter(lines));
        return true;
    });
}

} // namespace

std::string readSheet(const std::string &path, Lines &lines)
{
    const bool useStdin = path.empty();
    const std::string name = useStdin ? std::string("standard input") : path;
    const int fd = useStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return describe("cannot read", name, errno);
    const int error = readLines(fd, lines);
    if (!useStdin)
        ::close(fd);
    if (error != 0)
        return describe("cannot read", name, error);
    return {};
}

std::string readSheetInBatches(const std::string &path, const LineBatchReader &take)
{
    const bool useStdin = path.empty();
    const std::string name = useStdin ? std::string("standard input") : path;
    const int fd = useStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return describe("cannot read", name, errno);
    const int error = readBatches(fd, take);
    if (!useStdin)
        ::close(fd);
    if (error != 0)
        return describe("cannot read", name, error);
    return {};
}

std::string writeSheetToStdout(const SheetProducer &produce)
{
    int writeError = 0;
    std::string error = writeProduced(STDOUT_FILENO, produce, writeError);
    if (writeError != 0)
        return describe("cannot write", "standard output", writeError);
    return error;
}

std::string writeSheetToStdout(const Lines &lines)
{
    return writeSheetToStdout([&lines](const LineBatchWriter &write) {
        write(lines);
        return std::string();
    });
}

namespace {

// The hidden file being written, for a signal handler to remove; empty while there is none.
char pendingTemp[PATH_MAX + 1];
constexpr int cleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void removeTempAndDie(int signal)
{
    if (pendingTemp[0] != '\0')
        ::unlink(pendingTemp);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// While alive, a signal that ends the program first removes the temporary file it made; a
// signal the caller ignores stays ignored.
class TempFileGuard {
public:
    TempFileGuard()
    {
        for (std::size_t i = 0; i < std::size(cleanupSignals); ++i) {
            struct sigaction action {};
            action.sa_handler = removeTempAndDie;
            sigfillset(&action.sa_mask);
            sigaction(cleanupSignals[i], nullptr, &m_old[i]);
            if (m_old[i].sa_handler != SIG_IGN)
                sigaction(cleanupSignals[i], &action, nullptr);
        }
    }
    ~TempFileGuard()
    {
        const SignalsHeld held;
        for (std::size_t i = 0; i < std::size(cleanupSignals); ++i)
            sigaction(cleanupSignals[i], &m_old[i], nullptr);
        pendingTemp[0] = '\0';
    }
    TempFileGuard(const TempFileGuard &) = delete;
    TempFileGuard &operator=(const TempFileGuard &) = delete;

    // mkstemp, with no moment when the file exists and the handler does not know its name.
    int make(std::string &pattern)
    {
        if (pattern.size() > PATH_MAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const SignalsHeld held;
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            pattern.copy(pendingTemp, pattern.size());
            pendingTemp[pattern.size()] = '\0';
        }
        return fd;
    }

private:
    class SignalsHeld {
    public:
        SignalsHeld()
        {
            const int error = errno;
            sigset_t all;
            sigfillset(&all);
            sigprocmask(SIG_BLOCK, &all, &m_mask);
            errno = error;
        }
        ~SignalsHeld()
        {
            const int error = errno;
            sigprocmask(SIG_SETMASK, &m_mask, nullptr);
            errno = error;
        }

    private:
        sigset_t m_mask;
    };

    struct sigaction m_old[std::size(cleanupSignals)];
};

// "." + name + ".XXXXXX", the name cut where the whole would pass the folder's limit.
std::string hiddenTempName(const fs::path &folder, const std::string &name)
{
    long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    const std::size_t room = std::size_t(limit) > 8 ? std::size_t(limit) - 8 : 1;
    std::size_t keep = std::min(name.size(), room);
    // Not in the middle of a UTF-8 character, so the hidden name still shows as text.
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    // Appended piece by piece: gcc 12 at -O3 warns falsely on the operator+ form.
    std::string hidden;
    hidden.reserve(keep + 8);
    hidden += '.';
    hidden.append(name, 0, keep);
    hidden += ".XXXXXX";
    return hidden;
}

// Into the file itself: its other names, owner and group stay. The space is claimed first where
// the file system can, so a full disk is found before the old text is touched.
std::string writeInPlace(const std::string &shownPath, const fs::path &target, const Lines &lines)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return describe("cannot write", shownPath, errno);
    std::size_t size = 0;
    for (const std::string &line : lines)
        size += line.size() + 1;
    int error = 0;
    if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        error = errno;
    if (error == 0 && !writeLines(fd, lines))
        error = errno;
    if (error == 0 && (::ftruncate(fd, off_t(size)) != 0 || ::fsync(fd) != 0))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error == 0 ? std::string() : describe("cannot write", shownPath, error);
}

} // namespace

std::string writeSheetFile(const std::string &path, const Lines &lines)
{
    return writeSheetFile(path, [&lines](const LineBatchWriter &write) {
        write(lines);
        return std::string();
    });
}

std::string writeSheetFile(const std::string &path, const SheetProducer &produce)
{
    // "-o /dev/stdout" names what the shell opened for us: written through our own descriptor,
    // the shell's file keeps its offset and append mode and is never swapped for a new one.
    struct stat named {
    }, ours{};
    if (::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &ours) == 0 &&
        named.st_dev == ours.st_dev && named.st_ino == ours.st_ino)
        return writeSheetToStdout(produce);
    // Written into an existing file, a failed read would leave it half rewritten: such a target
    // gets the whole sheet, gathered first.
    auto gathered = [&](Lines &lines) {
        return produce([&lines](const Lines &batch) {
            lines.insert(lines.end(), batch.begin(), batch.end());
            return true;
        });
    };
    std::error_code ec;
    fs::path target(path);
    // Write through a link, as a shell redirection would, rather than replace the link itself.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // A link to itself, a folder we may not search: never made into a new file.
    if (!exists && errno != ENOENT)
        return describe("cannot write", path, errno);
    if (exists && S_ISDIR(existing.st_mode))
        return describe("cannot write", path, EISDIR);
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or pipe cannot be swapped for a file: write into it.
        const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return describe("cannot write", path, errno);
        int writeError = 0;
        std::string error = writeProduced(fd, produce, writeError);
        ::close(fd);
        return writeError != 0 ? describe("cannot write", path, writeError) : error;
    }
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return describe("cannot write", path, errno);
    // A rename would leave the other names with the old text.
    if (exists && existing.st_nlink > 1) {
        Lines lines;
        if (std::string error = gathered(lines); !error.empty())
            return error;
        return writeInPlace(path, target, lines);
    }

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / hiddenTempName(folder, target.filename().string())).string();
    TempFileGuard guard;
    const int fd = guard.make(temp);
    if (fd < 0)
        return describe("cannot write", path, errno);
    if (exists) {
        // The replaced file keeps its owner and group, or is written in place when we may not
        // give them.
        struct stat made {};
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0 || ::fstat(fd, &made) != 0 ||
            made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) {
            ::close(fd);
            ::unlink(temp.c_str());
            Lines lines;
            if (std::string error = gathered(lines); !error.empty())
                return error;
            return writeInPlace(path, target, lines);
        }
    }
    const mode_t mode = exists ? existing.st_mode & 07777 : newFileMode();
    std::string produced;
    int error = 0;
    bool ok = ::fchmod(fd, mode) == 0;
    if (!ok)
        error = errno;
    if (ok) {
        produced = writeProduced(fd, produce, error);
        ok = error == 0 && produced.empty();
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return error != 0 ? describe("cannot write", path, error) : produced;
    }
    return {};
}

} // namespace melvora
