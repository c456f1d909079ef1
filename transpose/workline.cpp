#include "workline.h"

std::string WorkLine;
