// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/filereader.h"

#include "files/fileerror.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace melvora {

namespace {

FileStamp stampOf(const struct stat &info)
{
    // Device, inode, size and modification time to the nanosecond, widened into FileStamp's
    // fixed-width fields.
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec),
            static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

} // namespace

std::optional<FileStamp> fileStamp(const std::string &path)
{
    struct stat info {};
    // stat follows a symbolic link; any failure, a missing file or a refused folder alike, gives
    // nothing and keeps no errno.
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

InputFile::InputFile(int fd, std::string place, const ReadRules &rules, bool owned)
    : m_fd(fd), m_place(std::move(place)), m_rules(rules), m_owned(owned)
{
}

// The source's fd becomes -1, so its destructor closes nothing and only this object owns the
// descriptor, and with it any lock taken through it.
InputFile::InputFile(InputFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_place(std::move(other.m_place)),
      m_rules(other.m_rules), m_owned(other.m_owned), m_locked(other.m_locked),
      m_size(other.m_size), m_stamp(other.m_stamp)
{
}

InputFile::~InputFile()
{
    // Closing the descriptor also drops a flock lock that open took through it.
    if (m_owned && m_fd >= 0)
        ::close(m_fd);
}

Result<InputFile> InputFile::open(const std::string &path, const ReadRules &rules)
{
    // O_NONBLOCK keeps a FIFO without a writer from holding the open, and such a file is then
    // refused as not regular; O_NOCTTY keeps a terminal from becoming the controlling one, and
    // O_CLOEXEC keeps the descriptor out of child programs.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (rules.regularOnly ? O_NONBLOCK : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return fileError(ErrorKind::System, path, errno);
    // Built before fstat so that every early return closes fd through the destructor.
    InputFile file(fd, path, rules, true);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fileError(ErrorKind::System, path, errno);
    // Only a regular file gets a size and a stamp; a pipe or terminal read under AnyInput has
    // neither, and the limit is then kept by readBlocks alone.
    if (S_ISREG(info.st_mode)) {
        file.m_size = static_cast<std::size_t>(info.st_size);
        file.m_stamp = stampOf(info);
    } else if (rules.regularOnly)
        return fileError(ErrorKind::NotRegular, path, S_ISDIR(info.st_mode) ? EISDIR : 0);
    // The size when opened is only a first check; readBlocks checks again, since the file may
    // grow.
    if (file.m_size && *file.m_size > rules.limit)
        return fileError(ErrorKind::TooLarge, path);
    return file;
}

Result<InputFile> InputFile::open(const std::string &path, const ReadRules &rules,
                                  const std::string &rewrittenAs)
{
    // Whether name reaches, right now, the same device and inode as the open file.
    const auto names = [](const std::string &name, const struct stat &file) {
        struct stat named {};
        return ::stat(name.c_str(), &named) == 0 && named.st_dev == file.st_dev &&
               named.st_ino == file.st_ino;
    };
    // Another rewrite may replace the file by rename while this one waits for its lock: the lock
    // then guards a file no name reaches, and the name is opened again.
    for (;;) {
        Result<InputFile> file = open(path, rules);
        // An error, or an input that is not a regular file, is returned at once without a lock.
        if (!file || !file->m_stamp)
            return file;
        struct stat info {};
        // When rewrittenAs reaches a different file, or none, no rewrite of this file can follow,
        // and the file is returned unlocked.
        if (::fstat(file->fd(), &info) != 0 || !names(rewrittenAs, info))
            return file;
        int locked;
        // LOCK_EX waits until every other holder lets go; a signal during the wait makes the call
        // start waiting again.
        do
            locked = ::flock(file->fd(), LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0)
            return fileError(ErrorKind::System, path, errno);
        // After the wait, both names must still reach the locked inode. Otherwise the loop's next
        // turn drops this file, whose destructor closes it and frees the lock, and opens path
        // again.
        if (names(path, info) && names(rewrittenAs, info)) {
            // The rewrite that held the lock may have changed it in place.
            if (::fstat(file->fd(), &info) != 0)
                return fileError(ErrorKind::System, path, errno);
            // Size and stamp are taken again so they describe the file as the lock holder left it.
            file->m_size = static_cast<std::size_t>(info.st_size);
            file->m_stamp = stampOf(info);
            file->m_locked = true;
            return file;
        }
    }
}

InputFile InputFile::standardInput(const ReadRules &rules)
{
    // Not owned, so the destructor leaves standard input open; it has no size or stamp.
    return InputFile(STDIN_FILENO, "standard input", rules, false);
}

Result<void> InputFile::readBlocks(const BlockReader &take)
{
    // One 64 KiB buffer is reused for every read.
    constexpr std::size_t blockSize = 1 << 16;
    std::string block(blockSize, '\0');
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, block.data(), blockSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fileError(ErrorKind::System, m_place, errno);
        // A read of zero bytes is the end of the input, and the whole read succeeds.
        if (n == 0)
            return {};
        const std::string_view read(block.data(), static_cast<std::size_t>(n));
        // The file may grow while it is read.
        total += read.size();
        // The limit is kept on the running total, so the block that crosses it fails the read and
        // never reaches take.
        if (total > m_rules.limit)
            return fileError(ErrorKind::TooLarge, m_place);
        // Each block is checked for NUL on its own, so take may already have been given earlier
        // blocks when the read fails as not text.
        if (m_rules.textOnly && read.find('\0') != std::string_view::npos)
            return fileError(ErrorKind::NotText, m_place);
        // take returning false ends the read early, and that counts as success.
        if (!take(read))
            return {};
    }
}

} // namespace melvora
