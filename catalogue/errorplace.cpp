// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/errorplace.h"

#include "catalogue/catalogueerror.h"
#include "catalogue/linereader.h"
#include "catalogue/textfunctions.h"

namespace melvora {

namespace {

// Counts the lines it reads, as the count scan reads them.
class CountingReader {
public:
    explicit CountingReader(const std::string &path) : m_reader(path) {}
    std::string readLine()
    {
        ++m_line;
        return m_reader.readLine();
    }
    bool atEnd() { return m_reader.atEnd(); }
    std::size_t line() const { return m_line; }

private:
    LineReader m_reader;
    std::size_t m_line = 0;
};

} // namespace

std::optional<CountErrorPlace> invalidCountPlace(const std::string &path)
{
    try {
        CountingReader reader(path);
        static const char *const labels[] = {"Spartiti: ", "Midi: ", "Karaoke: ", "Mp3: "};
        do {
            if (reader.readLine() != "-Titolo")
                continue;
            const std::string title = reader.readLine();
            for (int i = 2; i <= 8; ++i)
                reader.readLine();
            for (const char *label : labels) {
                const std::string line = reader.readLine();
                try {
                    countValue(line, label);
                } catch (const CatalogueError &) {
                    return CountErrorPlace{title, reader.line()};
                }
            }
            reader.readLine();
            while (!reader.atEnd() && reader.readLine() != ":Canti") {
            }
        } while (!reader.atEnd());
    } catch (const CatalogueError &) {
    }
    return std::nullopt;
}

} // namespace melvora
