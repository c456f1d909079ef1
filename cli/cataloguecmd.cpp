// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cataloguecmd.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/linereader.h"
#include "cli/sheetio.h"
#include "text/utf8.h"

#include <ostream>
#include <string_view>

namespace melvora {

namespace {

constexpr int noMatchStatus = 1;
constexpr int errorStatus = 2;

// Far beyond any catalogue: a pipe or a device that never ends stops here, not on a full disk.
constexpr std::size_t MaxSpooledCatalogueBytes = std::size_t(1) << 30;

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

Result<SongView> lookUp(const std::string &path, const std::string &key, bool byCode)
{
    // The window runs no lookup for an empty field, which would match every empty line.
    if (key.empty())
        return SongView{};
    return searchEitherEncoding(key, [&](const std::string &k) {
        return byCode ? codeLookup(path, k) : titleLookup(path, k);
    });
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

// The exit status, or the catalogue's error.
Result<int> runQuery(const std::string &path, const std::string &query, const std::string &argument,
                     std::ostream &out, std::ostream &err)
{
    if (query == "titles" || query == "authors" || query == "codes" || query == "totals") {
        const Result<ListScanResult> lists = listScan(path);
        if (!lists)
            return lists.error();
        if (query == "titles") {
            printLines(out, lists->titleEntries);
        } else if (query == "authors") {
            printLines(out, lists->authors);
        } else if (query == "codes") {
            printLines(out, lists->codes);
        } else {
            const Result<CountTotals> totals = countScan(path);
            if (!totals)
                return totals.error();
            out << catalogueSummary(lists->titleEntries.size(), *totals) << '\n';
        }
    } else if (query == "by-author") {
        const Result<ListScanResult> result = searchEitherEncoding(
            argument, [&](const std::string &author) { return listScanByAuthor(path, author); });
        if (!result)
            return result.error();
        if (result->titleEntries.empty())
            return nothingFound(err, "by author", argument);
        printLines(out, result->titleEntries);
    } else if (query == "title") {
        // "title [author]", as the title list shows it, names one song among equal titles.
        Result<SongView> view = searchEitherEncoding(
            argument, [&](const std::string &entry) { return titleEntryLookup(path, entry); });
        if (view && view->matches == 0)
            view = lookUp(path, titleKey(argument), false);
        if (!view)
            return view.error();
        if (view->matches == 0)
            return nothingFound(err, "with title", argument);
        printSongView(out, *view);
    } else if (query == "code" || query == "sheet") {
        const Result<SongView> view = lookUp(path, argument, true);
        if (!view)
            return view.error();
        if (view->matches == 0)
            return nothingFound(err, "with code", argument);
        if (query == "code")
            printSongView(out, *view);
        else
            printLines(out,
                       songSheet(titleEntry(view->title, view->author), view->author, view->text));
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
    // As every error of the program: its name, then the file the message is about.
    // A catalogue's own words (a count that is no number) may be cp1252.
    const auto fail = [&err](const Error &error) {
        err << "melvora-cli: " << error.place << ": " << toUtf8(reasonInEnglish(error)) << '\n';
        return errorStatus;
    };
    const std::string path = request.file == "-"    ? std::string()
                             : request.file.empty() ? catalogueFilePath(programFolder)
                                                    : request.file;
    // Read as every input of the program is; a scan reads the file from its start each time.
    Result<InputFile> in = openInput(path, {}, CatalogueInput);
    if (!in)
        return fail(in.error());
    const Result<ReplayableInput> catalogue =
        ReplayableInput::of(*in, path, maxCatalogueLineBytes, MaxSpooledCatalogueBytes);
    if (!catalogue)
        return fail(catalogue.error());
    const Result<int> status =
        runQuery(catalogue->path(), request.query, request.argument, out, err);
    if (!status) {
        Error error = status.error();
        // The scans name the copy, and a line as "path:N".
        error.place = in->place();
        if (error.kind == ErrorKind::TooLarge) {
            const std::string &place = status.error().place;
            error = {ErrorKind::Malformed,
                     "line " + place.substr(place.rfind(':') + 1) + " is longer than " +
                         std::to_string(maxCatalogueLineBytes >> 20) + " MB",
                     in->place()};
        }
        return fail(error);
    }
    return *status;
}

} // namespace melvora
