// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/filewriter.h"

#include "files/fdio.h"
#include "files/fileerror.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <iterator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace melvora {

namespace fs = std::filesystem;

namespace {

// Writes through a small buffer: joining a large sheet first would double its memory.
class BufferedOutput {
public:
    explicit BufferedOutput(int fd) : m_fd(fd) { m_buffer.reserve(bufferSize); }

    bool put(std::string_view bytes)
    {
        if (m_buffer.size() + bytes.size() > bufferSize && !flush())
            return false;
        if (bytes.size() > bufferSize)
            return writeAll(m_fd, bytes) || fail();
        m_buffer += bytes;
        return true;
    }
    bool flush()
    {
        if (!writeAll(m_fd, m_buffer))
            return fail();
        m_buffer.clear();
        return true;
    }
    int error() const { return m_error; }

private:
    static constexpr std::size_t bufferSize = 1 << 16;
    bool fail()
    {
        m_error = errno ? errno : EIO;
        return false;
    }
    int m_fd;
    int m_error = 0;
    std::string m_buffer;
};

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

// Every signal waits while alive, and arrives once it ends.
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

// While alive, a signal that would end the program first removes the temporary file it made. A
// signal the program ignores or handles itself (the window saves its sheet on SIGTERM) keeps its
// handling: the write then finishes and leaves no temporary file anyway.
class TempFileGuard {
public:
    TempFileGuard()
    {
        for (std::size_t i = 0; i < std::size(cleanupSignals); ++i) {
            struct sigaction action {};
            action.sa_handler = removeTempAndDie;
            sigfillset(&action.sa_mask);
            sigaction(cleanupSignals[i], nullptr, &m_old[i]);
            const bool dies = !(m_old[i].sa_flags & SA_SIGINFO) && m_old[i].sa_handler == SIG_DFL;
            if (dies)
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
// the file system can, so a full disk is found before the old text is touched. Another writer
// through this function waits for the lock, and a signal waits for the copy to end: the file
// holds the old text or the new one, never a part or a mix.
Result<void> writeInPlace(const std::string &place, const fs::path &target, std::string_view bytes)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return fileError(ErrorKind::System, place, errno);
    if (::flock(fd, LOCK_EX) != 0) {
        const int error = errno;
        ::close(fd);
        return fileError(ErrorKind::System, place, error);
    }
    const SignalsHeld held;
    const off_t size = off_t(bytes.size());
    int error = 0;
    if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        error = errno;
    if (error == 0 && !writeAll(fd, bytes))
        error = errno;
    if (error == 0 && (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return fileError(ErrorKind::System, place, error);
    return {};
}

} // namespace

Result<void> writeInto(int fd, const std::string &place, const ByteProducer &produce)
{
    BufferedOutput out(fd);
    const Result<void> produced =
        produce([&out](std::string_view bytes) { return out.put(bytes); });
    if (produced && out.error() == 0)
        out.flush();
    if (out.error() != 0)
        return fileError(ErrorKind::System, place, out.error());
    return produced;
}

Result<void> writeFileSafely(const std::string &path, const ByteProducer &produce,
                             SpecialTargets specials)
{
    const auto failed = [&path](int error) -> Result<void> {
        return fileError(ErrorKind::System, path, error);
    };
    // Written into an existing file, a failed read would leave it half rewritten: such a target
    // gets the whole text, gathered first.
    const auto inPlace = [&](const fs::path &target) -> Result<void> {
        std::string bytes;
        const Result<void> produced = produce([&bytes](std::string_view piece) {
            bytes.append(piece);
            return true;
        });
        if (!produced)
            return produced;
        return writeInPlace(path, target, bytes);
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
        return failed(errno);
    if (exists && !S_ISREG(existing.st_mode)) {
        if (specials == SpecialTargets::Refuse)
            return fileError(ErrorKind::NotRegular, path, S_ISDIR(existing.st_mode) ? EISDIR : 0);
        // A device or pipe cannot be swapped for a file: write into it (a folder says EISDIR).
        const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return failed(errno);
        const Result<void> written = writeInto(fd, path, produce);
        ::close(fd);
        return written;
    }
    // A read-only file stays unchanged, though its folder would let it be replaced.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return failed(errno);
    // A rename would leave the other names with the old text.
    if (exists && existing.st_nlink > 1)
        return inPlace(target);

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / hiddenTempName(folder, target.filename().string())).string();
    TempFileGuard guard;
    const int fd = guard.make(temp);
    if (fd < 0)
        return failed(errno);
    if (exists) {
        // The replaced file keeps its owner and group, or is written in place when we may not
        // give them.
        struct stat made {};
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0 || ::fstat(fd, &made) != 0 ||
            made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) {
            ::close(fd);
            ::unlink(temp.c_str());
            return inPlace(target);
        }
    }
    const mode_t mode = exists ? existing.st_mode & 07777 : newFileMode();
    Result<void> written = ::fchmod(fd, mode) == 0 ? writeInto(fd, path, produce) : failed(errno);
    if (written && ::fsync(fd) != 0)
        written = failed(errno);
    if (::close(fd) != 0 && written)
        written = failed(errno);
    if (written && ::rename(temp.c_str(), target.c_str()) != 0)
        written = failed(errno);
    if (!written) {
        ::unlink(temp.c_str());
        return written;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

ByteProducer allOf(std::string_view bytes)
{
    return [bytes](const ByteSink &write) {
        write(bytes);
        return Result<void>();
    };
}

Result<void> writeFileSafely(const std::string &path, std::string_view bytes,
                             SpecialTargets specials)
{
    return writeFileSafely(path, allOf(bytes), specials);
}

} // namespace melvora
