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

bool holdsCatalogue(const std::string &folder)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(catalogueFilePath(folder), ec);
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
    if (!userFolder.empty() && holdsCatalogue(userFolder))
        return userFolder;
    return programFolder;
}

std::string sampleCatalogueFolder(const std::string &programFolder,
                                  std::string_view installedFolder)
{
    if (holdsCatalogue(programFolder))
        return programFolder;
    // Messages and the media launcher name the folder: "/usr/share/melvora/", not "/usr/bin/../".
    const std::string installed =
        std::filesystem::path(programFolder + std::string(installedFolder)).lexically_normal();
    if (holdsCatalogue(installed))
        return installed;
    return programFolder;
}

std::string catalogueFolder(const std::string &programFolder)
{
    return catalogueFolder(userCatalogueFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")),
                           sampleCatalogueFolder(programFolder, MELVORA_INSTALLED_DATA));
}

} // namespace melvora
