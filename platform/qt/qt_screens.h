#pragma once
// The desktop's monitors as Qt lists them.

#include "platform/system/screens.h"

namespace qb {

ScreenList qtScreens();

}  // namespace qb
