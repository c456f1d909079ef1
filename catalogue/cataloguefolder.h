// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace melvora {

// $XDG_DATA_HOME/melvora/, or ~/.local/share/melvora/ when XDG_DATA_HOME is unset, empty or
// relative; empty when no absolute folder can be told. Null arguments stand for unset variables.
std::string userCatalogueFolder(const char *xdgDataHome, const char *home);

// The folder whose crd.txt and media folders the programs use: the user's own when it holds a
// crd.txt, otherwise programFolder. Folders end with "/".
std::string catalogueFolder(const std::string &userFolder, const std::string &programFolder);

// The sample catalogue's folder for a program in programFolder: programFolder itself when it holds
// a crd.txt (the build tree), else installedFolder, relative to programFolder, when that holds one,
// else programFolder. Folders end with "/".
std::string sampleCatalogueFolder(const std::string &programFolder,
                                  std::string_view installedFolder);

// catalogueFolder with the user's folder taken from the environment and the sample catalogue
// looked for beside the program, then where the install put it.
std::string catalogueFolder(const std::string &programFolder);

} // namespace melvora
