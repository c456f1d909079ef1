// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/result.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace melvora {

// No real catalogue line comes near this; a file without line breaks (or a link to an endless
// device) stops here instead of taking all the memory.
inline constexpr std::size_t maxCatalogueLineBytes = std::size_t(32) * 1024 * 1024;

// Sequential reading of a catalogue file: a line ends at LF or CR LF, a lone CR is dropped,
// Ctrl+Z ends the file, a UTF-8 byte order mark before the first line is skipped. Reading at the
// end yields an empty line. The file closes with the reader.
class LineReader {
public:
    // "File not found" for a missing file, the system's reason otherwise (both ErrorKind::System),
    // and a message of its own for a file of a kind it does not open (ErrorKind::NotRegular): it
    // opens nothing that could block the window or never end, no pipe, device or socket
    // (melvora-cli hands pipes over as a copy).
    static Result<LineReader> open(const std::string &path);

    // A failed read, or a line longer than maxCatalogueLineBytes, ends the file there: the
    // reader is at its end from then on and failure() tells why.
    std::string readLine();
    bool atEnd();
    const std::optional<Error> &failure() const { return m_failure; }

    // Lines read so far: the number of the last one, counted from 1.
    std::size_t lineNumber() const { return m_lineNumber; }
    // "path:N" for the last line read, as Error::place names a line of the catalogue.
    std::string linePlace() const;

private:
    LineReader(std::FILE *file, const std::string &path);
    int nextByte();
    void fail(Error error);

    struct FileCloser {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::string m_path;
    std::optional<Error> m_failure;
    std::size_t m_lineNumber = 0;
    bool m_ended = false;
    bool m_firstLine = true;
};

} // namespace melvora
