// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/sheetgen.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace melvora;

// Writes a generated sheet of at least the given number of megabytes to standard output.
int main(int argc, char **argv)
{
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 20.0;
    const std::size_t target = static_cast<std::size_t>(megabytes * 1024 * 1024);
    std::size_t written = 0;
    for (unsigned seed = 1; written < target; ++seed) {
        const Lines lines = generateSheet(10'000, seed);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string &line = lines[i];
            // Stop only between pairs, so every chord line keeps its lyric line.
            if (i % 2 == 0 && written >= target)
                break;
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            written += line.size() + 1;
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
