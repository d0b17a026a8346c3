#pragma once
// Where Kinolux's window goes and how its video panel is laid out.

#include <string>

#include "platform/controls/control.h"
#include "platform/system/screens.h"

namespace qb::kinolux {

// The left edge of the first monitor that is not the primary one, at its
// top; (0, 0) on a desktop of one monitor.
struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
Point windowOrigin(const ScreenList& screens);

// Sound files by their extension (".MP3", ".WAV", ".WMA", any case); every
// other file counts as a video.
bool isAudioFile(const std::string& path);

// The aspect a file's name names when it ends like "Clip_21x9.mkv" or
// "Show 4x3.mpg" (21/9, 4/3); 0 when it names none.
double namedAspect(const std::string& path);

// The picture's width over height as the file's name tells: its named
// aspect, else 4:3 for ".mpg" and 16:9 for everything else.
double videoAspect(const std::string& path);

// The panel inside a window of width × height for a picture of that aspect:
// as high as the window and centred when the window is wider, as wide as the
// window at the top when it is narrower, the whole window when equal.
Rect fitPanel(int windowWidth, int windowHeight, double aspect);

}  // namespace qb::kinolux
