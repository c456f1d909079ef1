#include "agreement.h"

#include <algorithm>

constexpr std::array<TAgreement, AgreementCount> AgreementTable = {{
#include "agreementtable.inc"
}};

// A short data file would leave trailing records empty instead of failing the build.
static_assert(std::ranges::none_of(AgreementTable,
                                   [](const TAgreement &a) { return a.Name.empty(); }),
              "every record needs a name");

std::vector<std::string_view> agreementNames()
{
    std::vector<std::string_view> names;
    for (const TAgreement &a : AgreementTable) {
        if (std::find(names.begin(), names.end(), a.Name) == names.end())
            names.push_back(a.Name);
    }
    return names;
}

int findAgreement(std::string_view name)
{
    for (int i = 0; i < AgreementCount; ++i) {
        if (AgreementTable[i].Name == name)
            return i;
    }
    return -1;
}

int nextAgreement(int index)
{
    if (index < 0 || index >= AgreementCount)
        return -1;
    for (int i = index + 1; i < AgreementCount; ++i) {
        if (AgreementTable[i].Name == AgreementTable[index].Name)
            return i;
    }
    return -1;
}
