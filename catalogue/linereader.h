#pragma once

#include <cstdio>
#include <memory>
#include <string>

// Sequential reading of a catalogue file: a line ends at LF or CR LF, a lone CR is dropped,
// Ctrl+Z ends the file, a UTF-8 byte order mark before the first line is skipped. Reading at the
// end yields an empty line. The file closes with the reader.
class LineReader {
public:
    // Throws CatalogueError: "File not found" for a missing file, the system's reason otherwise.
    explicit LineReader(const std::string &path);

    std::string readLine();
    bool atEnd();

private:
    int nextByte();

    struct FileCloser {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_file;
    bool m_ended = false;
    bool m_firstLine = true;
};
