// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace melvora {

// "melvora-cli catalogue [-f FILE] QUERY [ARGUMENT]", as the command line parser found it.
struct CatalogueRequest {
    std::string file; // empty: the catalogue the program finds; "-": standard input
    std::string query;
    std::string argument; // for the queries that take one
};

std::string_view catalogueUsage();

// What the query's argument is called in the usage ("KEY"), empty for a query without one;
// nothing when there is no such query.
std::optional<std::string_view> catalogueQueryArgument(std::string_view query);

// programFolder ends with "/". Returns the exit status.
int catalogueMain(const CatalogueRequest &request, const std::string &programFolder,
                  std::ostream &out, std::ostream &err);

} // namespace melvora
