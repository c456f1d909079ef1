// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace melvora {

// "melvora-cli catalogue [-f FILE] QUERY": args are the words after "catalogue".
// programFolder ends with "/". Returns the exit status.
int catalogueMain(const std::vector<std::string> &args, const std::string &programFolder,
                  std::ostream &out, std::ostream &err);

} // namespace melvora
