#pragma once
// Text on the projector that must be seen whole: a line, the title band, the
// maker's address in its corner are drawn in the largest size, up to their
// own, at which the text fits its room.
//
// Pure functions: used on the user-interface thread.

#include <functional>
#include <string>

#include "platform/controls/font.h"

namespace qb::singalo {

// The width in pixels of a text in a font (the screen's fonts in the program,
// a fixed rule in tests); without one, nothing is shrunk.
using TextWidth = std::function<int(const Font&, const std::string&)>;

// Text is never made smaller than this many points.
constexpr int kSmallestFontSize = 6;

// The largest size in points, at most f.size and at least kSmallestFontSize,
// at which text is at most room pixels wide.
int fittingSize(const Font& f, const std::string& text, int room, const TextWidth& width);

}  // namespace qb::singalo
