/*
 * Starts headless two-screen desktops for tests and reads window positions back from them. Each
 * constructor checks its tools, starts the server as a child QProcess, and polls until its sockets
 * and its two outputs or monitors exist. On any failure it stores reason_ and returns early, so
 * the test can skip. The destructors stop the child. addTo points a program's environment at the
 * desktop, and window queries the desktop through swaymsg or xwininfo, a fresh child process on
 * each call.
 */
#include "platform/testing/two_screens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace qb::testing {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kNobody = 65534;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Runs a program to its end (at most 10 s); its standard output, and false
// when it did not end with 0.
bool run(const QString& program, const QStringList& args, const QProcessEnvironment& env, QByteArray* out = nullptr) {
    // Blocks on the child; one still running after 10 s is killed and counts as failed, and out is
    // then left untouched.
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Asks the child to end, kills it after 5 s, then waits up to 3 s more for it to go.
void end(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) p.kill();
    p.waitForFinished(3000);
}

// The first file in dir whose name starts with prefix and does not end with ".lock".
std::string socketIn(const std::string& dir, const std::string& prefix) {
    std::error_code ec;
    // A directory error, such as a runtime folder that is not there yet, ends the walk with an
    // empty string, which the callers treat as not yet there.
    for (fs::directory_iterator it(dir, ec), e; !ec && it != e; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && it->path().extension() != ".lock") return it->path().string();
    }
    return {};
}

// Walks the compositor's tree for a view of that title, remembering the output.
bool findView(const QJsonObject& node, const QString& title, QString output, SwayDesktop::Window& found) {
    // output is a copy, so a view gets the name of its nearest output ancestor, and sibling
    // subtrees under another output keep their own.
    if (node.value("type").toString() == "output") output = node.value("name").toString();
    const bool view = node.value("type").toString() == "con" || node.value("type").toString() == "floating_con";
    // A node without "visible" counts as visible; other node types and hidden views are only
    // searched below.
    if (view && node.value("name").toString() == title && node.value("visible").toBool(true)) {
        const QJsonObject r = node.value("rect").toObject();
        found.output = output.toStdString();
        found.rect = {r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(), r.value("height").toInt()};
        found.fullScreen = node.value("fullscreen_mode").toInt() != 0;
        return true;
    }
    for (const char* key : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(key).toArray())
            if (findView(child.toObject(), title, output, found)) return true;
    return false;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const WindowRect& r) {
    // kOperatorScreen prints as 1920x1080+0+0.
    return os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

// ------------------------------------------------------------------ sway

SwayDesktop::SwayDesktop() {
    if (QStandardPaths::findExecutable("sway").isEmpty() || QStandardPaths::findExecutable("swaymsg").isEmpty()) {
        reason_ = "sway is not installed (scripts/packages-test.txt installs it)";
        return;
    }
    const bool root = ::geteuid() == 0;
    if (root && QStandardPaths::findExecutable("setpriv").isEmpty()) {
        reason_ = "running as root and setpriv is missing: sway cannot be started as an ordinary user";
        return;
    }
    // A folder the compositor's user owns: its runtime folder, home and configuration.
    char pattern[] = "/tmp/qb-sway-XXXXXX";
    // mkdtemp fills in the XXXXXX of pattern in place, so pattern then names the folder it made.
    if (!::mkdtemp(pattern)) {
        reason_ = "no folder for sway";
        return;
    }
    // Set before any later failure, so the destructor still removes the folder.
    dir_ = pattern;
    const std::string runtime = dir_ + "/run";
    std::error_code ec;
    fs::create_directory(runtime, ec);
    {
        std::ofstream config(dir_ + "/config");
        config << "output HEADLESS-1 mode 1920x1080 position 0 0\n"
                  "output HEADLESS-2 mode 1280x720 position 1920 0\n"
                  "xwayland enable\n";
    }
    // Only the owner may use the runtime folder; others may still read the config.
    fs::permissions(runtime, fs::perms::owner_all, ec);
    fs::permissions(dir_ + "/config", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read, ec);
    if (root) {
        // Run as root, the folder, the runtime folder and the config go to the uid and gid that
        // setpriv takes below, so the compositor can use them after dropping root.
        for (const std::string& p : {dir_, runtime, dir_ + "/config"})
            if (::chown(p.c_str(), kNobody, kNobody) != 0) {
                reason_ = "cannot hand to the user nobody: ";
                reason_ += p;
                return;
            }
    }

    // Only PATH comes from the test's environment, so the compositor takes this folder as home and
    // runtime folder, and the test's display variables do not reach it.
    QProcessEnvironment env;
    env.insert("PATH", QProcessEnvironment::systemEnvironment().value("PATH"));
    env.insert("HOME", QString::fromStdString(dir_));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    env.insert("WLR_BACKENDS", "headless");
    env.insert("WLR_HEADLESS_OUTPUTS", "2");
    env.insert("WLR_RENDERER", "pixman");
    env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    sway_.setProcessEnvironment(env);
    sway_.setProcessChannelMode(QProcess::MergedChannels);
    const QString config = QString::fromStdString(dir_ + "/config");
    if (root)
        sway_.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "sway", "-c", config});
    else
        sway_.start("sway", {"-c", config});
    if (!sway_.waitForStarted(5000)) {
        reason_ = "sway did not start";
        return;
    }
    // Up to 200 tries 25 ms apart, about 5 s in all; a compositor that has exited stops the wait
    // at once.
    for (int i = 0; i < 200 && (wayland_.empty() || ipc_.empty()); ++i) {
        if (sway_.state() == QProcess::NotRunning) break;
        pause(25);
        wayland_ = socketIn(runtime, "wayland-");
        ipc_ = socketIn(runtime, "sway-ipc.");
    }
    if (wayland_.empty() || ipc_.empty()) {
        // The last 400 bytes of the merged output and error stream say why.
        reason_ = "sway could not start: " + sway_.readAll().right(400).toStdString();
        return;
    }
    // Up once it reports its two outputs.
    QProcessEnvironment msg = QProcessEnvironment::systemEnvironment();
    msg.insert("SWAYSOCK", QString::fromStdString(ipc_));
    // Up to 100 tries, each a swaymsg run and a 50 ms pause; returning here leaves reason_ empty.
    for (int i = 0; i < 100; ++i) {
        QByteArray out;
        if (run("swaymsg", {"-r", "-t", "get_outputs"}, msg, &out) && QJsonDocument::fromJson(out).array().size() == 2)
            return;
        pause(50);
    }
    reason_ = "sway did not report two outputs";
}

SwayDesktop::~SwayDesktop() {
    // The child ends first, then its folder goes with the sockets and config.
    end(sway_);
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

void SwayDesktop::addTo(QProcessEnvironment& env) const {
    env.insert("WAYLAND_DISPLAY", QString::fromStdString(wayland_));  // a full path: no shared runtime folder needed
    env.insert("QT_QPA_PLATFORM", "wayland");
    // Removing DISPLAY leaves the program only this compositor to draw on.
    env.remove("DISPLAY");
}

std::optional<SwayDesktop::Window> SwayDesktop::window(const std::string& title) const {
    // A compositor that never made its IPC socket reports no window.
    if (ipc_.empty()) return std::nullopt;
    QProcessEnvironment msg = QProcessEnvironment::systemEnvironment();
    msg.insert("SWAYSOCK", QString::fromStdString(ipc_));
    QByteArray out;
    if (!run("swaymsg", {"-r", "-t", "get_tree"}, msg, &out)) return std::nullopt;
    Window w;
    if (!findView(QJsonDocument::fromJson(out).object(), QString::fromStdString(title), {}, w)) return std::nullopt;
    return w;
}

// ------------------------------------------------------------------- X11

XTwoMonitors::XTwoMonitors() {
    for (const char* tool : {"Xvfb", "xrandr", "xwininfo"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            reason_ = std::string(tool) + " is not installed (scripts/packages-test.txt installs it)";
            return;
        }
    // Display numbers start at 103 plus the process id modulo 700 and rise by 7 while below 1000,
    // so a process id of 1234 tries :637, then :644 and so on. A number whose socket or lock file
    // already exists is skipped.
    for (int n = 100 + ::getpid() % 700 + 3; n < 1000 && display_.empty(); n += 7) {
        // Strings built by append: GCC 12 warns falsely about joins at -O3.
        const std::string number = std::to_string(n);
        std::string socket = "/tmp/.X11-unix/X", lock = "/tmp/.X", name = ":";
        socket += number;
        lock += number;
        lock += "-lock";
        name += number;
        if (fs::exists(socket) || fs::exists(lock)) continue;
        // -noreset: the monitors stay when the last client leaves.
        xvfb_.start("Xvfb", {QString::fromStdString(name), "-screen", "0", "3200x1080x24", "-nolisten", "tcp", "-noreset"});
        // A server that cannot start at all ends the search; one that exits while waiting lets the
        // loop try the next number.
        if (!xvfb_.waitForStarted(5000)) break;
        for (int i = 0; i < 100 && display_.empty() && xvfb_.state() != QProcess::NotRunning; ++i) {
            pause(50);
            // The server counts as up once its socket file appears, checked every 50 ms for up to
            // 5 s.
            if (fs::exists(socket)) display_ = name;
        }
    }
    if (display_.empty()) {
        reason_ = "no X server";
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display_));
    // The operator's monitor keeps the server's only output; the projector has none.
    if (!run("xrandr", {"--setmonitor", "Bediener", "1920/508x1080/286+0+0", "screen"}, env) ||
        !run("xrandr", {"--setmonitor", "Beamer", "1280/338x720/190+1920+0", "none"}, env)) {
        reason_ = "xrandr could not split the screen into two monitors";
        return;
    }
    QByteArray out;
    // The listing must begin by reporting exactly two monitors, else its output goes into the
    // reason.
    if (!run("xrandr", {"--listmonitors"}, env, &out) || !out.startsWith("Monitors: 2"))
        reason_ = "the X server does not report two monitors: " + out.toStdString();
}

// Only the server is stopped; this desktop has no folder of its own to remove.
XTwoMonitors::~XTwoMonitors() { end(xvfb_); }

void XTwoMonitors::addTo(QProcessEnvironment& env) const {
    env.insert("DISPLAY", QString::fromStdString(display_));
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Removing WAYLAND_DISPLAY leaves the program only this X server to draw on.
    env.remove("WAYLAND_DISPLAY");
}

std::optional<WindowRect> XTwoMonitors::window(const std::string& title) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display_));
    QByteArray out;
    // A failing xwininfo, for example when no window has that name, gives no window.
    if (!run("xwininfo", {"-name", QString::fromStdString(title)}, env, &out)) return std::nullopt;
    WindowRect r;
    bool viewable = false;
    for (const QByteArray& raw : out.split('\n')) {
        const QByteArray line = raw.trimmed();
        const auto value = [&](const char* key, int& v) {
            // Takes the number after the key, so "Width: 1280" gives 1280; a line that does not
            // start with the key leaves v alone.
            if (line.startsWith(key)) v = line.mid(static_cast<qsizetype>(std::char_traits<char>::length(key))).trimmed().toInt();
        };
        value("Absolute upper-left X:", r.x);
        value("Absolute upper-left Y:", r.y);
        value("Width:", r.width);
        value("Height:", r.height);
        if (line.startsWith("Map State:")) viewable = line.contains("IsViewable");
    }
    // A window that is not viewable gives none, even when its geometry was read.
    if (!viewable) return std::nullopt;
    return r;
}

}  // namespace qb::testing
