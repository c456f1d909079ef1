#include "cataloguecmd.h"

#include <iostream>

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "catalogue")
        return catalogueMain({args.begin() + 1, args.end()}, "./", std::cout, std::cerr);
    std::cerr << "melvora-cli: no command\n";
    return 2;
}
