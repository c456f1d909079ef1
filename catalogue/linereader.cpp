// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/linereader.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace melvora {

namespace {

constexpr int endOfFileMark = 0x1A;
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

Error systemError(int error, const std::string &path)
{
    return {ErrorKind::System, error == ENOENT ? "File not found" : std::strerror(error), path,
            error};
}

std::string fileName(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty for a kind of file the reader opens.
std::string refusedKind(mode_t mode)
{
    if (S_ISREG(mode) || S_ISDIR(mode))
        return {};
    if (S_ISFIFO(mode))
        return "una pipe";
    if (S_ISSOCK(mode))
        return "un socket";
    return "un dispositivo";
}

Error refusal(const std::string &path, const std::string &kind)
{
    return {ErrorKind::NotRegular, fileName(path) + " non è un file ma " + kind, path, 0};
}

} // namespace

Result<LineReader> LineReader::open(const std::string &path)
{
    // Told before opening: opening a device may already do something, a FIFO may wait forever.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (const std::string kind = refusedKind(info.st_mode); !kind.empty())
            return refusal(path, kind);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return systemError(errno, path);
    // The name may have been swapped for something else since it was looked at.
    const bool known = ::fstat(fd, &info) == 0;
    const int error = errno;
    if (!known) {
        ::close(fd);
        return systemError(error, path);
    }
    if (const std::string kind = refusedKind(info.st_mode); !kind.empty()) {
        ::close(fd);
        return refusal(path, kind);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE *file = ::fdopen(fd, "rb");
    if (!file) {
        const int fdopenError = errno;
        ::close(fd);
        return systemError(fdopenError, path);
    }
    return LineReader(file, path);
}

LineReader::LineReader(std::FILE *file, const std::string &path) : m_file(file), m_path(path) {}

void LineReader::fail(Error error)
{
    m_failure = std::move(error);
    m_ended = true;
}

std::string LineReader::linePlace() const
{
    return m_path + ':' + std::to_string(m_lineNumber);
}

int LineReader::nextByte()
{
    if (m_ended)
        return EOF;
    errno = 0;
    const int c = std::getc(m_file.get());
    if (c == EOF && std::ferror(m_file.get())) {
        fail(systemError(errno ? errno : EIO, m_path));
        return EOF;
    }
    if (c == EOF || c == endOfFileMark) {
        m_ended = true;
        return EOF;
    }
    return c;
}

bool LineReader::atEnd()
{
    const int c = nextByte();
    if (c != EOF)
        std::ungetc(c, m_file.get());
    return m_ended;
}

std::string LineReader::readLine()
{
    ++m_lineNumber;
    std::string line;
    for (int c = nextByte(); c != EOF && c != '\n'; c = nextByte()) {
        // A CR before LF belongs to the line end, a lone one is dropped: neither is kept.
        if (c == '\r')
            continue;
        if (line.size() == maxCatalogueLineBytes) {
            fail({ErrorKind::TooLarge,
                  "Riga troppo lunga alla riga " + std::to_string(m_lineNumber) + " di " +
                      fileName(m_path),
                  linePlace(), 0});
            return {};
        }
        line.push_back(static_cast<char>(c));
    }
    // Windows editors start UTF-8 files with a byte order mark; it would hide a first "-Titolo".
    if (m_firstLine) {
        m_firstLine = false;
        if (line.starts_with(utf8ByteOrderMark))
            line.erase(0, utf8ByteOrderMark.size());
    }
    return line;
}

} // namespace melvora
