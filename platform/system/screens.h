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

// Where the windows for the projector go (Kinolux's video, Singalo's second
// screen): the top left of the first screen that is not the primary one,
// also when it lies left of or above the primary; (0, 0) with one screen.
struct ScreenPoint {
    int x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};
inline ScreenPoint secondScreenOrigin(const ScreenList& screens) {
    if (screens.size() < 2) return {};
    for (const ScreenInfo& s : screens)
        if (!s.primary) return {s.area.left, s.area.top};
    return {};
}

// The widest and the highest screen's size (each on its own); 0 × 0 without screens.
struct ScreenSize {
    int width = 0, height = 0;
    bool operator==(const ScreenSize&) const = default;
};
inline ScreenSize largestScreen(const ScreenList& screens) {
    ScreenSize s;
    for (const ScreenInfo& i : screens) {
        if (i.area.width() > s.width) s.width = i.area.width();
        if (i.area.height() > s.height) s.height = i.area.height();
    }
    return s;
}

}  // namespace qb
