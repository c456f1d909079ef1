// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/filewriter.h"

#include "files/fdio.h"
#include "files/fileerror.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
// Every signal from outside whose default ends the program: a closed terminal, Ctrl+C or Ctrl+\,
// kill, a timer, a CPU or file size limit.
constexpr int cleanupSignals[] = {SIGHUP,  SIGINT, SIGQUIT, SIGTERM,   SIGPIPE, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGIO,  SIGPWR,  SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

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

    // The file is gone by other means: nothing for a signal to remove.
    void forget()
    {
        const SignalsHeld held;
        pendingTemp[0] = '\0';
    }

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

fs::path temporaryFolder()
{
    const char *folder = std::getenv("TMPDIR");
    return folder && *folder == '/' ? fs::path(folder) : fs::path("/tmp");
}

// The text of an in-place write, gathered whole before the file is touched: in a file with no
// name, which nothing can leave behind, in the temporary folder or else beside the target, so
// memory stays small whatever the size; in memory only where neither can hold one.
class Spill {
public:
    explicit Spill(const fs::path &besideTarget)
    {
        for (const fs::path &folder : {temporaryFolder(), besideTarget}) {
            m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            if (m_fd >= 0)
                break;
        }
    }
    ~Spill()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Spill(const Spill &) = delete;
    Spill &operator=(const Spill &) = delete;

    Result<void> take(const std::string &place, const ByteProducer &produce)
    {
        if (m_fd < 0) {
            return produce([this](std::string_view piece) {
                m_memory.append(piece);
                return true;
            });
        }
        const Result<void> written = writeInto(m_fd, place, produce);
        const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
        m_size = end > 0 ? std::size_t(end) : 0;
        return written;
    }
    std::size_t size() const { return m_fd < 0 ? m_memory.size() : m_size; }

    // False with errno set when a read or a write failed.
    bool copyInto(int fd) const
    {
        if (m_fd < 0)
            return writeAll(fd, m_memory);
        std::string block(std::size_t(1) << 16, '\0');
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(m_fd, block.data(), block.size(), at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (!writeAll(fd, std::string_view(block.data(), std::size_t(n))))
                return false;
            at += n;
        }
    }

private:
    int m_fd = -1;
    std::size_t m_size = 0;
    std::string m_memory;
};

// Into the file itself: its other names, owner, group and attributes stay. The whole text is
// gathered first, so a failed read leaves the file as it was, and the space is claimed before
// the old text is touched where the file system can, so a full disk is found in time. Another
// writer through this function waits for the lock (unless the caller holds it, having read the
// file under it), and a signal waits for the copy to end: the file holds the old text or the new
// one, never a part or a mix.
Result<void> writeInPlace(const std::string &place, const fs::path &target,
                          const ByteProducer &produce, bool lockHeld)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return fileError(ErrorKind::System, place, errno);
    const auto failed = [fd, &place](int error) -> Result<void> {
        ::close(fd);
        return fileError(ErrorKind::System, place, error);
    };
    Spill spill(target.has_parent_path() ? target.parent_path() : fs::path("."));
    if (const Result<void> produced = spill.take(place, produce); !produced) {
        ::close(fd);
        return produced;
    }
    int locked = 0;
    while (!lockHeld && (locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0)
        return failed(errno);
    const SignalsHeld held;
    const off_t size = off_t(spill.size());
    // Past the size limit (ulimit -f) the copy would stop halfway.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(size) > limit.rlim_cur)
        return failed(EFBIG);
    int error = 0;
    if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        error = errno;
    if (error == 0 && !spill.copyInto(fd))
        error = errno;
    if (error == 0 && (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return fileError(ErrorKind::System, place, error);
    return {};
}

// Where a write to path lands: through every symbolic link to the name at the end, which need
// not exist yet, as the shell's ">" follows a link to a file it then creates.
Result<fs::path> followLinks(const std::string &path)
{
    fs::path at(path);
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return at;
        // The kernel's own limit: a link to itself says so, and stays a link.
        if (hops == 40)
            return fileError(ErrorKind::System, path, ELOOP);
        std::string text(PATH_MAX + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), text.data(), text.size());
        if (n < 0)
            return fileError(ErrorKind::System, path, errno);
        if (std::size_t(n) >= text.size())
            return fileError(ErrorKind::System, path, ENAMETOOLONG);
        text.resize(std::size_t(n));
        const fs::path next(text);
        at = next.is_absolute() || !at.has_parent_path() ? next : at.parent_path() / next;
    }
}

// The extended attributes of from (its ACLs among them) onto the new file; false when one of them
// could not be given, so the file is written in place instead and keeps them all.
bool copyAttributes(const fs::path &from, int to)
{
    std::string names;
    for (;;) {
        const ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        names.assign(std::size_t(size), '\0');
        const ssize_t listed = ::listxattr(from.c_str(), names.data(), names.size());
        if (listed >= 0) {
            names.resize(std::size_t(listed));
            break;
        }
        // The list grew between the two calls.
        if (errno != ERANGE)
            return false;
    }
    std::string value;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char *name = names.c_str() + at;
        const ssize_t size = ::getxattr(from.c_str(), name, nullptr, 0);
        if (size < 0 && errno == ENODATA)
            continue;
        if (size < 0)
            return false;
        value.assign(std::size_t(size), '\0');
        const ssize_t got = ::getxattr(from.c_str(), name, value.data(), value.size());
        if (got < 0 || ::fsetxattr(to, name, value.data(), std::size_t(got), 0) != 0)
            return false;
    }
    return true;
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
                             SpecialTargets specials, const InputFile *source)
{
    const auto failed = [&path](int error) -> Result<void> {
        return fileError(ErrorKind::System, path, error);
    };
    // Write through a link, as a shell redirection would, rather than replace the link itself.
    const Result<fs::path> followed = followLinks(path);
    if (!followed)
        return followed.error();
    const fs::path &target = *followed;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // A folder we may not search: never made into a new file.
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
    struct stat read {};
    const bool lockHeld = exists && source && source->lockedForRewrite() &&
                          ::fstat(source->fd(), &read) == 0 && read.st_dev == existing.st_dev &&
                          read.st_ino == existing.st_ino;
    const auto inPlace = [&] { return writeInPlace(path, target, produce, lockHeld); };
    // A rename would leave the other names with the old text.
    if (exists && existing.st_nlink > 1)
        return inPlace();

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / hiddenTempName(folder, target.filename().string())).string();
    TempFileGuard guard;
    const int fd = guard.make(temp);
    if (fd < 0) {
        // A file the user may write in a folder they may not: written into, as "cat >" does.
        if (exists && (errno == EACCES || errno == EPERM))
            return inPlace();
        return failed(errno);
    }
    const auto writeInPlaceInstead = [&] {
        ::close(fd);
        ::unlink(temp.c_str());
        guard.forget();
        return inPlace();
    };
    if (exists) {
        // The replaced file keeps its owner and group, or is written in place when we may not
        // give them.
        struct stat made {};
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0 || ::fstat(fd, &made) != 0 ||
            made.st_uid != existing.st_uid || made.st_gid != existing.st_gid)
            return writeInPlaceInstead();
    }
    const mode_t mode = exists ? existing.st_mode & 07777 : newFileMode();
    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return failed(error);
    }
    if (exists && !copyAttributes(target, fd))
        return writeInPlaceInstead();
    Result<void> written = writeInto(fd, path, produce);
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
    return writeFileSafely(path, allOf(bytes), specials, nullptr);
}

} // namespace melvora
