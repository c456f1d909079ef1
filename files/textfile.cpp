// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/textfile.h"

#include "files/fdio.h"

#include "text/encoding.h"
#include "text/utf8.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace melvora {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

LineEnd mostUsedLineEnd(std::string_view text)
{
    std::size_t lf = 0, crlf = 0, cr = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lf;
        } else if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        }
    }
    if (crlf > lf && crlf >= cr)
        return LineEnd::CrLf;
    if (cr > lf && cr > crlf)
        return LineEnd::Cr;
    return LineEnd::Lf;
}

std::string_view breakOf(LineEnd end)
{
    switch (end) {
    case LineEnd::CrLf:
        return "\r\n";
    case LineEnd::Cr:
        return "\r";
    case LineEnd::Lf:
        break;
    }
    return "\n";
}

FileStatus systemError(int error)
{
    return {FileProblem::System, error};
}

} // namespace

DecodedText decodeText(std::string_view bytes)
{
    DecodedText decoded;
    if (bytes.starts_with(Bom)) {
        decoded.format.byteOrderMark = true;
        bytes.remove_prefix(Bom.size());
    }
    decoded.format.encoding = isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp1252;
    decoded.format.lineEnd = mostUsedLineEnd(bytes);
    decoded.format.finalBreak = bytes.empty() || endsWithLineBreak(bytes);
    decoded.lines = splitLines(bytes);
    if (decoded.format.encoding == TextEncoding::Cp1252) {
        for (std::string &line : decoded.lines)
            line = toUtf8(line);
    }
    return decoded;
}

std::optional<std::string> encodeText(const Lines &lines, const TextFormat &format)
{
    const std::string_view lineBreak = breakOf(format.lineEnd);
    std::string out;
    if (format.byteOrderMark)
        out += Bom;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (format.encoding == TextEncoding::Cp1252) {
            const std::optional<std::string> bytes = toCp1252(lines[i]);
            if (!bytes)
                return std::nullopt;
            out += *bytes;
        } else {
            if (!isValidUtf8(lines[i]))
                return std::nullopt;
            out += lines[i];
        }
        if (i + 1 < lines.size() || format.finalBreak)
            out += lineBreak;
    }
    return out;
}

FileStatus readTextFile(const std::string &path, std::string &bytes, std::size_t limit)
{
    // Opened without waiting: a pipe with no writer would hold the window until one came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return systemError(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return systemError(error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return {FileProblem::NotRegular, S_ISDIR(info.st_mode) ? EISDIR : 0};
    }
    if (static_cast<std::size_t>(info.st_size) > limit) {
        ::close(fd);
        return {FileProblem::TooLarge, 0};
    }
    std::string read;
    read.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return systemError(error);
        }
        if (n == 0)
            break;
        // The file may grow while it is read.
        if (read.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            return {FileProblem::TooLarge, 0};
        }
        read.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (read.find('\0') != std::string::npos)
        return {FileProblem::NotText, 0};
    bytes = std::move(read);
    return {};
}

FileStatus writeFileAtomically(const std::string &path, std::string_view bytes)
{
    std::error_code ec;
    fs::path target(path);
    // Saving through a link updates the file it points to and leaves the link in place.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        return systemError(errno);
    if (exists && !S_ISREG(existing.st_mode))
        return {FileProblem::NotRegular, S_ISDIR(existing.st_mode) ? EISDIR : 0};
    // A read-only file stays unchanged, though its folder would let it be replaced.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return systemError(errno);

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string hidden(1, '.');
    hidden.append(target.filename().string()).append(".XXXXXX");
    std::string temp = (folder / hidden).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return systemError(errno);
    if (exists) {
        // Kept where we may give it (a file of our group); otherwise the new file is ours.
        [[maybe_unused]] const int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
    }
    const mode_t mode = exists ? existing.st_mode & 07777 : newFileMode();
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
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
        return systemError(error);
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace melvora
