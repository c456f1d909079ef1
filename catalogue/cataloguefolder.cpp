// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/cataloguefolder.h"

#include "catalogue/cataloguefile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace melvora {

namespace {

// The XDG base directory rules ignore relative paths: they would depend on where the
// program happens to be started.
bool isAbsolute(const char *path)
{
    return path && path[0] == '/';
}

} // namespace

std::string userCatalogueFolder(const char *xdgDataHome, const char *home)
{
    std::string base;
    if (isAbsolute(xdgDataHome))
        base = xdgDataHome;
    else if (isAbsolute(home))
        base = std::string(home) + "/.local/share";
    else
        return {};
    if (base.back() != '/')
        base += '/';
    return base + "melvora/";
}

std::string catalogueFolder(const std::string &userFolder, const std::string &programFolder)
{
    if (userFolder.empty())
        return programFolder;
    std::error_code ec;
    if (std::filesystem::is_regular_file(catalogueFilePath(userFolder), ec))
        return userFolder;
    return programFolder;
}

std::string catalogueFolder(const std::string &programFolder)
{
    return catalogueFolder(userCatalogueFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")),
                           programFolder);
}

} // namespace melvora
