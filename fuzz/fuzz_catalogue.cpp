// SPDX-License-Identifier: GPL-3.0-or-later
// Every catalogue scan and lookup on arbitrary file contents, held against an in-memory model
// of the file's reading rules and of each scan.

#include "fuzz/reference.h"

#include "catalogue/cataloguefile.h"
#include "text/encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace melvora;

namespace {

// The reading rules on the bytes in memory: LF ends a line, CR is dropped, Ctrl+Z ends the
// file, a UTF-8 byte order mark does not belong to the first line, reading at the end yields an
// empty line.
class ModelReader {
public:
    explicit ModelReader(std::string_view bytes) : m_bytes(bytes.substr(0, bytes.find('\x1a'))) {}

    bool atEnd() const { return m_at >= m_bytes.size(); }

    std::string readLine()
    {
        std::string line;
        while (m_at < m_bytes.size()) {
            const char c = m_bytes[m_at++];
            if (c == '\n')
                break;
            if (c != '\r')
                line += c;
        }
        if (m_first && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        m_first = false;
        return line;
    }

    void skip(int count)
    {
        for (int i = 0; i < count; ++i)
            readLine();
    }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
    bool m_first = true;
};

ListScanResult modelList(std::string_view bytes, const std::string *filter)
{
    ListScanResult result;
    ModelReader reader(bytes);
    do {
        if (reader.readLine() != "-Titolo")
            continue;
        const std::string title = reader.readLine();
        reader.skip(1);
        const std::string author = reader.readLine();
        if (filter && author != *filter)
            continue;
        if (!filter &&
            std::none_of(result.authors.begin(), result.authors.end(),
                         [&](const std::string &a) { return equalIgnoringCase(a, author); }))
            result.authors.push_back(author);
        result.titleEntries.push_back(title + " [" + author + "]");
        reader.skip(1);
        result.codes.push_back(reader.readLine());
    } while (!reader.atEnd());
    return result;
}

struct ModelCount {
    CountTotals totals;
    std::string error; // the conversion's message; empty when every count was valid
};

ModelCount modelCount(std::string_view bytes)
{
    ModelCount out;
    ModelReader reader(bytes);
    const char *const labels[] = {"Spartiti: ", "Midi: ", "Karaoke: ", "Mp3: "};
    std::int64_t *const totals[] = {&out.totals.scores, &out.totals.midi, &out.totals.karaoke,
                                    &out.totals.mp3};
    do {
        if (reader.readLine() != "-Titolo")
            continue;
        reader.skip(8);
        for (int k = 0; k < 4; ++k) {
            const std::string text =
                referenceTextBefore(referenceTextAfter(reader.readLine(), labels[k]), ".");
            const std::optional<std::int32_t> value = referenceToInteger(text);
            if (!value) {
                out.error = invalidIntegerMessage(text);
                return out;
            }
            *totals[k] += *value;
        }
        reader.skip(1);
        while (!reader.atEnd() && reader.readLine() != ":Canti") {
        }
    } while (!reader.atEnd());
    return out;
}

void modelUntil(ModelReader &reader, const char *marker, std::vector<std::string> &lines)
{
    while (!reader.atEnd()) {
        std::string line = reader.readLine();
        if (line == marker)
            return;
        lines.push_back(line);
    }
}

void modelAfterCode(ModelReader &reader, SongView &view)
{
    reader.skip(3);
    view.scoreLine = reader.readLine();
    view.midiLine = reader.readLine();
    view.karaokeLine = reader.readLine();
    view.mp3Line = reader.readLine();
    reader.skip(1);
    modelUntil(reader, "-Uso", view.notes);
    view.use = reader.readLine();
    reader.skip(1);
    modelUntil(reader, ":Canti", view.text);
}

SongView modelTitleLookup(std::string_view bytes, const std::string &key)
{
    SongView view;
    ModelReader reader(bytes);
    do {
        const std::string line = reader.readLine();
        if (line != key)
            continue;
        ++view.matches;
        view.title = line;
        reader.skip(1);
        view.author = reader.readLine();
        reader.skip(1);
        view.code = reader.readLine();
        modelAfterCode(reader, view);
    } while (!reader.atEnd());
    return view;
}

SongView modelCodeLookup(std::string_view bytes, const std::string &code)
{
    SongView view;
    ModelReader reader(bytes);
    std::string title, author;
    do {
        std::string line = reader.readLine();
        if (line == "-Titolo") {
            title = reader.readLine();
            reader.skip(1);
            author = reader.readLine();
            line = author;
        }
        if (line == code) {
            view.matches = 1;
            view.title = title;
            view.author = author;
            view.code = line;
            modelAfterCode(reader, view);
            break;
        }
    } while (!reader.atEnd());
    return view;
}

std::vector<std::string> allLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    ModelReader reader(bytes);
    while (!reader.atEnd())
        lines.push_back(reader.readLine());
    return lines;
}

std::uint64_t hashOf(std::string_view bytes)
{
    std::uint64_t h = 1469598103934665603u;
    for (const char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return h;
}

// A folder of its own, gone when the run ends normally.
class Folder {
public:
    Folder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "melvora-fuzz-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "a temporary folder");
        m_path = pattern;
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

const std::filesystem::path &folder()
{
    static const Folder f;
    return f.path();
}

// No scan fails on a readable file but the count scan on an invalid count.
template <class T> T valueOf(Result<T> result)
{
    FUZZ_CHECK(result.has_value(), "a scan of a readable file succeeds");
    return std::move(result).value();
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::string path = catalogueFilePath(folder().string() + "/");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FUZZ_CHECK(out.good(), "the catalogue is written");
    }

    const ListScanResult lists = valueOf(listScan(path));
    FUZZ_CHECK(lists == modelList(bytes, nullptr), "the list scan agrees with the model");
    FUZZ_CHECK(lists.titleEntries.size() == lists.codes.size(), "a code for every title entry");

    const ModelCount expectedCount = modelCount(bytes);
    const Result<CountTotals> totals = countScan(path);
    if (totals) {
        FUZZ_CHECK(expectedCount.error.empty(), "the count scan rejects an invalid count");
        FUZZ_CHECK(*totals == expectedCount.totals, "the count scan agrees with the model");
    } else {
        FUZZ_CHECK(totals.error().message == expectedCount.error,
                   "the conversion error names the text");
    }

    const std::vector<std::string> lines = allLines(bytes);
    const std::uint64_t h = hashOf(bytes);
    std::vector<std::string> keys{std::string()};
    if (!lines.empty()) {
        keys.push_back(lines[h % lines.size()]);
        keys.push_back(lines[(h >> 20) % lines.size()]);
    }
    if (!lists.codes.empty()) {
        keys.push_back(lists.codes[h % lists.codes.size()]);
        keys.push_back(titleKey(lists.titleEntries[(h >> 8) % lists.titleEntries.size()]));
    }
    for (const std::string &key : keys) {
        FUZZ_CHECK(valueOf(titleLookup(path, key)) == modelTitleLookup(bytes, key),
                   "the title lookup agrees with the model");
        FUZZ_CHECK(valueOf(codeLookup(path, key)) == modelCodeLookup(bytes, key),
                   "the code lookup agrees with the model");
        FUZZ_CHECK(valueOf(listScanByAuthor(path, key)) == modelList(bytes, &key),
                   "the author filter agrees with the model");
    }
    for (const std::string &author : lists.authors) {
        FUZZ_CHECK(valueOf(listScanByAuthor(path, author)) == modelList(bytes, &author),
                   "the author filter agrees with the model");
        break; // one author is enough: each is a whole scan
    }

    FUZZ_CHECK(readAll(path) == bytes, "the scans leave the catalogue unchanged");
    FUZZ_CHECK(std::distance(std::filesystem::directory_iterator(folder()),
                             std::filesystem::directory_iterator()) == 1,
               "the scans create no file beside the catalogue");
    return 0;
}
