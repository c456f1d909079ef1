#include "linereader.h"

#include "catalogueerror.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

constexpr int endOfFileMark = 0x1A;
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

std::string systemReason(int error)
{
    return error == ENOENT ? "File not found" : std::strerror(error);
}

} // namespace

LineReader::LineReader(const std::string &path)
{
    errno = 0;
    m_file.reset(std::fopen(path.c_str(), "rb"));
    if (!m_file)
        throw CatalogueError(systemReason(errno));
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
    std::string line;
    for (int c = nextByte(); c != EOF && c != '\n'; c = nextByte()) {
        // A CR before LF belongs to the line end, a lone one is dropped: neither is kept.
        if (c != '\r')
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
