#include "chain.h"

#include "replaceall.h"

void runChain(std::string &line, Chain chain)
{
    // One scratch per thread keeps a pass over a long sheet free of allocations.
    thread_local std::string scratch;
    for (const Step &step : chain)
        replaceAllInPlace(line, step.pattern, step.replacement, scratch);
}
