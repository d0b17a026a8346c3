/*
 * Supports tests that run built binaries as real processes. Binaries are found in QB_BIN_DIR,
 * qbmsg is run to completion, and a temporary home comes with an environment that points HOME and
 * the XDG folders into it. Program starts a binary and tears it down when it goes out of scope.
 * toneAmplitude measures one frequency in captured samples.
 */
#include "tonello/player/tests/tonello_process.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "platform/testing/temp_home.h"

namespace qb::tonello::testing {

namespace fs = std::filesystem;

std::string binDir() {
    // When QB_BIN_DIR is unset, the current directory is used.
    const char* dir = std::getenv("QB_BIN_DIR");
    return dir ? dir : ".";
}

// Output of qbmsg is forwarded to the test's own streams. It is given 5 s to start and 10 s to
// finish, with spinUntil keeping this process's events running meanwhile. A start timeout, an end
// timeout or a crash all give -1.
int qbmsg(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QString::fromStdString(binDir() + "/qbmsg"), args);
    if (!p.waitForStarted(5000)) return -1;
    if (!spinUntil([&] { return p.state() == QProcess::NotRunning; }, 10000)) return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

Home::Home(const std::string& stem) : root(qb::testing::makeTempDir(stem)) {
    fs::create_directories(data());
    fs::create_directories(music());
}

// base is taken by value, so the caller's environment stays unchanged; the offscreen platform lets
// Qt run without a display.
QProcessEnvironment Home::env(QProcessEnvironment base) const {
    base.insert("QT_QPA_PLATFORM", "offscreen");
    base.insert("HOME", QString::fromStdString(root));
    base.insert("XDG_DATA_HOME", QString::fromStdString(root + "/.local/share"));
    base.insert("XDG_CONFIG_HOME", QString::fromStdString(root + "/.config"));
    return base;
}

Program::Program(const std::string& name, const QProcessEnvironment& env) {
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QString::fromStdString(binDir() + "/" + name), {});
}

// A program that has already exited is left alone. Otherwise SIGTERM is sent with up to 10 s to
// end, then SIGKILL with a 3 s wait.
Program::~Program() {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!spinUntil([this] { return p.state() == QProcess::NotRunning; }, 10000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// Goertzel recurrence at w radians per sample; x must hold at least from + n samples. The scale
// 4/n undoes the one-sided spectrum (×2) and the Hann window's average weight of 0.5 (×2). A sine
// of amplitude 0.25 at hz therefore returns about 0.25.
double toneAmplitude(const std::vector<double>& x, std::int64_t from, std::int64_t n, double hz) {
    const double w = 2 * std::numbers::pi * hz / 44100.0;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::int64_t i = from; i < from + n; ++i) {
        const double hann =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i - from) / static_cast<double>(n));
        const double s = hann * x[static_cast<std::size_t>(i)] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // Real and imaginary parts of the bin, taken from the last two states of the recurrence.
    const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
    return 4 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

}  // namespace qb::tonello::testing
