#pragma once
// A private X server (Xvfb, 1280 x 800) on a free display number, for tests
// that run the real programs with their windows; xdotool on it; a process
// that is ended when the test leaves.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

namespace qb::singalo::testing {

struct XDisplay {
    QProcess xvfb;
    std::string name;
    bool up = false;
    XDisplay() {
        for (int n = 100 + ::getpid() % 700; n < 1000 && !up; n += 7) {
            // Built by append: GCC 12 warns falsely about "literal" + string at -O3.
            const std::string number = std::to_string(n);
            std::string socket = "/tmp/.X11-unix/X";
            socket += number;
            std::string lock = "/tmp/.X";
            lock += number;
            lock += "-lock";
            if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) continue;
            name.clear();
            name.push_back(':');
            name += number;
            xvfb.start("Xvfb", {QString::fromStdString(name), "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
            if (!xvfb.waitForStarted(5000)) return;
            for (int i = 0; i < 100 && !up; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                up = std::filesystem::exists(socket);
                if (xvfb.state() == QProcess::NotRunning) break;
            }
        }
    }
    ~XDisplay() {
        xvfb.terminate();
        xvfb.waitForFinished(3000);
    }
    // Runs xdotool on this display; its output, trimmed.
    std::string xdotool(const QStringList& args) const {
        QProcess x;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", QString::fromStdString(name));
        x.setProcessEnvironment(e);
        x.start("xdotool", args);
        x.waitForFinished(10000);
        return x.readAllStandardOutput().trimmed().toStdString();
    }
};

// Ends the process (if it still runs) when the scope is left.
struct Ended {
    QProcess& p;
    ~Ended() {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (!p.waitForFinished(5000)) p.kill();
        p.waitForFinished(3000);
    }
};

}  // namespace qb::singalo::testing
