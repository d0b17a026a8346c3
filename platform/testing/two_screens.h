#pragma once
// Desktops of two screens for tests that run the real programs and read back
// from the window system where their windows went. Both have the operator's
// screen 1920 × 1080 at (0, 0) and the projector 1280 × 720 right of it:
//
//  - SwayDesktop: a Wayland compositor (sway's headless back end, drawn by
//    the processor, XWayland on) with two outputs, HEADLESS-1 and
//    HEADLESS-2. sway refuses to run as root: a test run as root starts it
//    as the user "nobody" (setpriv), in a folder of that user's.
//  - XTwoMonitors: an X server (Xvfb, 3200 × 1080) split into two RandR
//    monitors by xrandr --setmonitor.
//
// reason() is empty when the desktop is up, else it says why not (for the
// test's skip). Not thread-safe: the test's thread only.

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace qb::testing {

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const WindowRect& r);

inline constexpr WindowRect kOperatorScreen{0, 0, 1920, 1080};
inline constexpr WindowRect kProjectorScreen{1920, 0, 1280, 720};

class SwayDesktop {
public:
    SwayDesktop();
    ~SwayDesktop();
    SwayDesktop(const SwayDesktop&) = delete;
    SwayDesktop& operator=(const SwayDesktop&) = delete;

    const std::string& reason() const { return reason_; }
    // A program in env draws on this compositor (Qt's Wayland platform).
    void addTo(QProcessEnvironment& env) const;

    struct Window {
        std::string output;  // "HEADLESS-1" (operator) or "HEADLESS-2" (projector)
        WindowRect rect;
        bool fullScreen = false;
    };
    // The shown window of this title as the compositor reports it
    // (swaymsg -t get_tree); none when there is no such window.
    std::optional<Window> window(const std::string& title) const;

private:
    QProcess sway_;
    std::string dir_, wayland_, ipc_, reason_;
};

class XTwoMonitors {
public:
    XTwoMonitors();
    ~XTwoMonitors();
    XTwoMonitors(const XTwoMonitors&) = delete;
    XTwoMonitors& operator=(const XTwoMonitors&) = delete;

    const std::string& reason() const { return reason_; }
    // A program in env draws on this X server (Qt's X11 platform).
    void addTo(QProcessEnvironment& env) const;
    // The mapped window of this title as the X server has it (xwininfo).
    std::optional<WindowRect> window(const std::string& title) const;

private:
    QProcess xvfb_;
    std::string display_, reason_;
};

// Reads a window's place until found(place) holds, at most 8 s; the last
// answer (none when the window never showed).
template <class Read, class Found>
auto waitForWindow(Read read, Found found) {
    auto w = read();
    for (int i = 0; i < 160 && !(w && found(*w)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        w = read();
    }
    return w;
}

}  // namespace qb::testing
