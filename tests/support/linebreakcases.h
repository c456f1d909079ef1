// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>
#include <vector>

namespace melvora {

// Texts as they reach the program from other systems, and the lines every way in (the sheet's
// paste, a file, standard input) must make of them.
struct LineBreakCase {
    std::string_view name;
    std::string_view text;
    std::vector<std::string_view> lines;
};

inline const std::vector<LineBreakCase> &lineBreakCases()
{
    using namespace std::string_view_literals;
    static const std::vector<LineBreakCase> cases = {
        {"empty text has no lines", "", {}},
        {"LF", "Re  La\nAndate\n", {"Re  La", "Andate"}},
        {"no break after the last line", "Re\nAndate", {"Re", "Andate"}},
        {"CR LF", "Re  La\r\nAndate\r\n", {"Re  La", "Andate"}},
        {"CR alone, old Mac files", "Re  La\rAndate\r", {"Re  La", "Andate"}},
        {"CR CR LF is one break", "Re\r\r\nAndate\r\r\n", {"Re", "Andate"}},
        {"two lone CRs leave an empty line", "Re\r\rAndate", {"Re", "", "Andate"}},
        {"empty lines kept", "Re\n\n\nAndate\n", {"Re", "", "", "Andate"}},
        {"mixed breaks", "Re\nLa\r\nSol\rDo", {"Re", "La", "Sol", "Do"}},
        {"line separator U+2028",
         "Re\xE2\x80\xA8"
         "Andate",
         {"Re", "Andate"}},
        {"paragraph separator U+2029",
         "Re\xE2\x80\xA9"
         "Andate\n",
         {"Re", "Andate"}},
        {"other E2 sequences stay",
         "l\xE2\x80\x99"
         "amore\n",
         {"l\xE2\x80\x99"
          "amore"}},
        {"NUL stays in the line", "Re\0La\n"sv, {"Re\0La"sv}},
        {"cp1252 bytes stay as read", "perch\xE9 \x85\r\nLa\x92\n", {"perch\xE9 \x85", "La\x92"}},
        {"a lone E2 at the end stays", "Re \xE2", {"Re \xE2"}},
        {"only breaks", "\n\r\n\r", {"", "", ""}},
    };
    return cases;
}

} // namespace melvora
