// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cataloguecmd.h"

#include "text/utf8.h"

#include "catalogue/cataloguefile.h"

#include <functional>
#include <ostream>
#include <string_view>

namespace melvora {

namespace {

constexpr int noMatchStatus = 1;
constexpr int errorStatus = 2;

struct QueryName {
    std::string_view name;
    std::string_view argument;
};

constexpr QueryName queries[] = {
    {"titles", ""}, {"authors", ""},  {"codes", ""},    {"by-author", "AUTHOR"},
    {"totals", ""}, {"title", "KEY"}, {"code", "CODE"}, {"sheet", "CODE"},
};

void printLines(std::ostream &out, const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        out << toUtf8(line) << '\n';
}

void printSongView(std::ostream &out, const SongView &view)
{
    out << "Titolo: " << toUtf8(view.title) << '\n'
        << "Autore: " << toUtf8(view.author) << '\n'
        << "Codice: " << toUtf8(view.code) << '\n';
    printLines(out, {view.scoreLine, view.midiLine, view.karaokeLine, view.mp3Line});
    out << "Uso: " << toUtf8(view.use) << '\n' << "-- Notizie\n";
    printLines(out, view.notes);
    out << "-- Testo\n";
    printLines(out, view.text);
}

// Arguments arrive as UTF-8 while an older catalogue holds cp1252 bytes: when the UTF-8 form
// finds nothing, the cp1252 form gets its turn.
template <typename Result>
Result searchEitherEncoding(const std::string &key,
                            const std::function<Result(const std::string &)> &search,
                            const std::function<bool(const Result &)> &found)
{
    Result result = search(key);
    if (found(result))
        return result;
    const std::optional<std::string> legacy = toCp1252(key);
    if (!legacy || *legacy == key)
        return result;
    return search(*legacy);
}

SongView lookUp(const std::string &path, const std::string &key, bool byCode)
{
    // The window runs no lookup for an empty field, which would match every empty line.
    if (key.empty())
        return {};
    return searchEitherEncoding<SongView>(
        key,
        [&](const std::string &k) { return byCode ? codeLookup(path, k) : titleLookup(path, k); },
        [](const SongView &view) { return view.matches > 0; });
}

// Nothing on standard output, so a pipe into a sheet command gets no sheet-looking heading.
int nothingFound(std::ostream &err, std::string_view what, const std::string &argument)
{
    err << "melvora-cli: no song " << what;
    if (argument.empty())
        err << " (empty)";
    else
        err << ' ' << toUtf8(argument);
    err << ".\n";
    return noMatchStatus;
}

int runQuery(const std::string &path, const std::string &query, const std::string &argument,
             std::ostream &out, std::ostream &err)
{
    if (query == "titles") {
        printLines(out, listScan(path).titleEntries);
    } else if (query == "authors") {
        printLines(out, listScan(path).authors);
    } else if (query == "codes") {
        printLines(out, listScan(path).codes);
    } else if (query == "totals") {
        const std::size_t songs = listScan(path).titleEntries.size();
        out << catalogueSummary(songs, countScan(path)) << '\n';
    } else if (query == "by-author") {
        const ListScanResult result = searchEitherEncoding<ListScanResult>(
            argument, [&](const std::string &author) { return listScanByAuthor(path, author); },
            [](const ListScanResult &r) { return !r.titleEntries.empty(); });
        if (result.titleEntries.empty())
            return nothingFound(err, "by author", argument);
        printLines(out, result.titleEntries);
    } else if (query == "title") {
        // "title [author]", as the title list shows it, names one song among equal titles.
        SongView view = searchEitherEncoding<SongView>(
            argument, [&](const std::string &entry) { return titleEntryLookup(path, entry); },
            [](const SongView &v) { return v.matches > 0; });
        if (view.matches == 0)
            view = lookUp(path, titleKey(argument), false);
        if (view.matches == 0)
            return nothingFound(err, "with title", argument);
        printSongView(out, view);
    } else if (query == "code" || query == "sheet") {
        const SongView view = lookUp(path, argument, true);
        if (view.matches == 0)
            return nothingFound(err, "with code", argument);
        if (query == "code")
            printSongView(out, view);
        else
            printLines(out, songSheet(titleEntry(view.title, view.author), view.author, view.text));
    }
    return 0;
}

} // namespace

std::string_view catalogueUsage()
{
    return "usage: melvora-cli catalogue [-f|--file FILE] QUERY\n"
           "QUERY: titles | authors | codes | by-author AUTHOR | totals\n"
           "       | title KEY | code CODE | sheet CODE\n"
           "FILE \"-\" is standard input; options may stand before or after the query.\n";
}

std::optional<std::string_view> catalogueQueryArgument(std::string_view query)
{
    for (const QueryName &named : queries) {
        if (named.name == query)
            return named.argument;
    }
    return std::nullopt;
}

int catalogueMain(const CatalogueRequest &request, const std::string &programFolder,
                  std::ostream &out, std::ostream &err)
{
    std::string path = request.file.empty() ? catalogueFilePath(programFolder) : request.file;
    std::string shownPath = path;
    if (path == "-") {
        path = "/dev/stdin";
        shownPath = "standard input";
    }
    try {
        return runQuery(path, request.query, request.argument, out, err);
    } catch (const CatalogueError &error) {
        // As every error of the program: its name, then the file the message is about.
        err << "melvora-cli: " << shownPath << ": " << toUtf8(withPeriod(error.message())) << '\n';
        return errorStatus;
    }
}

} // namespace melvora
