#pragma once
// The monitors of the desktop, in the window system's order (Qt's screen
// list in the programs, a fixed list in tests).

#include <vector>

#include "platform/controls/control.h"

namespace qb {

struct ScreenInfo {
    Rect area;             // in desktop pixels
    bool primary = false;  // the desktop's primary monitor
};

using ScreenList = std::vector<ScreenInfo>;

}  // namespace qb
