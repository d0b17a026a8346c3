#pragma once
// Tonello as a real process, for the tests that hear it: a private home with
// its library folders, the program started and ended, qbmsg to steer it, and
// waiting that lets this process's message sockets work meanwhile.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/event_spin.h"

namespace qb::tonello::testing {

using qb::testing::spin;
using qb::testing::spinUntil;

// The folder of the build's programs (QB_BIN_DIR of the test main).
std::string binDir();

// Runs qbmsg with these arguments; its exit code (-1: it did not run or end).
int qbmsg(const QStringList& args);

// A private home with the library folders Tonello reads at start-up.
struct Home {
    explicit Home(const std::string& stem);
    std::string data() const { return root + "/.local/share/Quillbrook/Orvelia"; }
    std::string music() const { return root + "/Music"; }
    std::string config() const { return root + "/.config/Quillbrook"; }
    // base with the home's folders and Qt's offscreen platform.
    QProcessEnvironment env(QProcessEnvironment base) const;
    std::string root;
};

// A started program of the build, ended (SIGTERM, then SIGKILL) when the
// test leaves.
struct Program {
    QProcess p;
    Program(const std::string& name, const QProcessEnvironment& env);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
};

// The amplitude of a tone of hz in x[from, from + n) of 44,100 Hz samples
// (Goertzel over a Hann window, so that other tones do not leak into it).
double toneAmplitude(const std::vector<double>& x, std::int64_t from, std::int64_t n, double hz);

}  // namespace qb::tonello::testing
