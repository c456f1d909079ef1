// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/linereader.h"

#include "catalogue/catalogueerror.h"

#include <atomic>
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

std::atomic<CatalogueSources> acceptedSources = CatalogueSources::RegularFilesOnly;

std::string systemReason(int error)
{
    return error == ENOENT ? "File not found" : std::strerror(error);
}

std::string fileName(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty for a kind of file the reader opens.
std::string refusedKind(mode_t mode, CatalogueSources sources)
{
    if (S_ISREG(mode) || S_ISDIR(mode))
        return {};
    if (S_ISFIFO(mode))
        return sources == CatalogueSources::RegularFilesAndPipes ? std::string() : "una pipe";
    if (S_ISSOCK(mode))
        return "un socket";
    return "un dispositivo";
}

void throwIfRefused(const std::string &path, mode_t mode, CatalogueSources sources)
{
    const std::string kind = refusedKind(mode, sources);
    if (!kind.empty())
        throw CatalogueError(fileName(path) + " non è un file ma " + kind);
}

} // namespace

void setCatalogueSources(CatalogueSources sources)
{
    acceptedSources = sources;
}

LineReader::LineReader(const std::string &path) : m_name(fileName(path))
{
    const CatalogueSources sources = acceptedSources;
    // Told before opening: opening a device may already do something, a FIFO may wait forever.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        throwIfRefused(path, info.st_mode, sources);
    const bool regularOnly = sources == CatalogueSources::RegularFilesOnly;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0)
        throw CatalogueError(systemReason(errno));
    // The name may have been swapped for something else since it was looked at.
    const bool known = ::fstat(fd, &info) == 0;
    const int error = errno;
    if (!known || !refusedKind(info.st_mode, sources).empty()) {
        ::close(fd);
        if (!known)
            throw CatalogueError(systemReason(error));
        throwIfRefused(path, info.st_mode, sources);
    }
    if (regularOnly)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_file.reset(::fdopen(fd, "rb"));
    if (!m_file) {
        const int fdopenError = errno;
        ::close(fd);
        throw CatalogueError(systemReason(fdopenError));
    }
}

int LineReader::nextByte()
{
    if (m_ended)
        return EOF;
    errno = 0;
    const int c = std::getc(m_file.get());
    if (c == EOF && std::ferror(m_file.get()))
        throw CatalogueError(systemReason(errno ? errno : EIO));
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
            throw CatalogueError("Riga troppo lunga alla riga " + std::to_string(m_lineNumber) +
                                 " di " + m_name);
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
