#include "cataloguecmd.h"

#include <ostream>

int catalogueMain(const std::vector<std::string> &, const std::string &, std::ostream &,
                  std::ostream &err)
{
    err << "catalogue: not available yet\n";
    return 2;
}
