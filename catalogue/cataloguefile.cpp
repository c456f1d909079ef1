#include "cataloguefile.h"
