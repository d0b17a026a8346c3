/*
 * Places Kinolux's window at the point secondScreenOrigin gives and tells sound files from videos
 * by their extension. It also derives a picture's aspect from the file's name, with a default by
 * extension, and fitPanel cuts the window down to a panel of that aspect. None of the functions
 * keep state.
 */
#include "kinolux/video_layout.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace qb::kinolux {

Point windowOrigin(const ScreenList& screens) {
    const ScreenPoint p = secondScreenOrigin(screens);
    return {p.x, p.y};
}

namespace {
std::string upperExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // Only ASCII a..z are raised, so the comparisons below match the listed extensions in any
    // case.
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

// A decimal number of the digits in text; -1 when text is empty or holds
// anything else.
int digits(const std::string& text) {
    if (text.empty()) return -1;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}
}  // namespace

bool isAudioFile(const std::string& path) {
    const std::string ext = upperExtension(path);
    return ext == ".MP3" || ext == ".WAV" || ext == ".WMA";
}

double videoAspect(const std::string& path) {
    const double named = namedAspect(path);
    if (named > 0) return named;
    return upperExtension(path) == ".MPG" ? 4.0 / 3.0 : 16.0 / 9.0;
}

double namedAspect(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const int n = static_cast<int>(name.size());
    if (name.find('x') == std::string::npos) return 0;
    // 1-based positions p from max(n - 10, 3) to n - 4: "x" at p, "." at p + 2.
    for (int p = std::max(n - 10, 3); p <= n - 4; ++p) {
        const auto at = [&](int q) { return name[static_cast<std::size_t>(q - 1)]; };
        if (at(p) != 'x' || at(p + 2) != '.') continue;
        int width = digits(name.substr(static_cast<std::size_t>(p - 3), 2));
        if (width < 0) width = digits(name.substr(static_cast<std::size_t>(p - 2), 1));
        const int height = digits(name.substr(static_cast<std::size_t>(p), 1));
        if (width > 0 && height > 0) return static_cast<double>(width) / height;
        // The first position with "x" and "." decides: if its numbers do not read, later positions
        // are not tried.
        return 0;
    }
    return 0;
}

Rect fitPanel(int windowWidth, int windowHeight, double aspect) {
    const double w = static_cast<double>(windowWidth) / windowHeight;
    // Example: a 1920 × 1080 window with 4/3 gives a width of 1440, a left of 240 and the rect
    // 240, 0, 1680, 1080.
    if (w > aspect) {
        const double width = windowHeight * aspect;
        const int left = static_cast<int>(std::lround((windowWidth - width) / 2));
        return Rect{left, 0, left + static_cast<int>(std::lround(width)), windowHeight};
    }
    if (w < aspect) return Rect{0, 0, windowWidth, static_cast<int>(std::lround(windowWidth / aspect))};
    return Rect{0, 0, windowWidth, windowHeight};
}

}  // namespace qb::kinolux
