// One video at a time, between a real Singalo and real Kinolux processes
// (no picture or sound devices): messages that come close together (MIDI
// Play and Stop, a second Play, an announced video during a replay, a
// termination) leave exactly the one Kinolux that Singalo started last, or
// none; a start that comes while a box of Singalo's is open waits for it; a
// length report from any process but the current Kinolux counts for nothing.
// Each case runs with a few delays between its messages: a new Kinolux needs
// a few hundred milliseconds before its window exists, so the short delays
// hit one that has none yet and the long ones one that has.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/text.h"
#include "platform/media/testing/test_videos.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/settings/reg_file_store.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "singalo/core/singalo_settings.h"
#include "singalo/tests/x_display.h"

namespace qb::singalo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
namespace cmd = protocol::singalo_cmd;

constexpr int kDelaysMs[] = {0, 50, 100, 200};

// A Kinolux process that runs (zombies do not count): its pid and video.
struct Running {
    int pid = 0;
    std::string video;
};

// Every live Kinolux whose video lies below folder.
std::vector<Running> kinoluxesIn(const std::string& folder) {
    std::vector<Running> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        std::string cmd, stat;
        if (!text::readFile(e.path().string() + "/cmdline", cmd)) continue;
        std::vector<std::string> parts;
        std::stringstream in(cmd);
        for (std::string part; std::getline(in, part, '\0');) parts.push_back(part);
        if (parts.size() < 2 || fs::path(parts[0]).filename() != "Kinolux" || parts[1].rfind(folder, 0) != 0) continue;
        // "pid (name) S ...": a zombie has ended.
        if (text::readFile(e.path().string() + "/stat", stat)) {
            const std::size_t close = stat.rfind(')');
            if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') continue;
        }
        out.push_back(Running{std::atoi(e.path().filename().c_str()), parts[1]});
    }
    return out;
}

// Texts joined by append (GCC 12 warns falsely on a + b + c at -O3).
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts) s.append(p);
    return s;
}

std::string names(const std::vector<Running>& list) {
    std::string s;
    for (const Running& r : list) s.append(fs::path(r.video).filename().string()).append(" ");
    return s;
}

// One Singalo with a media folder of videos, steered as Padlink and Tonello
// steer it: by messages on the suite's sockets.
struct Party {
    std::string dir, media, videos;
    QProcess singalo;
    QProcessEnvironment env;
    SocketMessageBus bus;

    Party() : dir(qb::testing::makeTempDir("onevideo")), media(dir + "/media"), videos(dir + "/videos") {
        const std::string home = dir + "/home";
        fs::create_directories(media);
        fs::create_directories(videos);
        RegFileStore store(home + "/.config/Quillbrook");
        SettingsKey key(store, kSettingsKey);
        key.setString("Ordner1", media + "/");
        key.write();
        const QProcessEnvironment sys = QProcessEnvironment::systemEnvironment();
        env = sys;
        env.insert("HOME", QString::fromStdString(home));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
        env.insert("XDG_DATA_HOME", QString::fromStdString(home + "/.local/share"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QB_MPV_VO", "null");
        env.insert("QB_MPV_AO", "null");
    }
    ~Party() { end(); }

    // A generated video in the media folder (listed) or the other folder;
    // each is made once and copied for the next Party.
    std::string video(const std::string& name, int seconds, bool listed = true) {
        static const std::string made = qb::testing::makeTempDir("made");
        const std::string original = cat({made, "/", std::to_string(seconds), "_", name});
        if (!fs::exists(original)) {
            const std::string fresh = qb::testing::makeTestMedia(made, name, seconds, 160, 90);
            std::error_code ec;
            if (fresh.empty()) return {};
            fs::rename(fresh, original, ec);
            if (ec) return {};
        }
        const std::string path = cat({listed ? media : videos, "/", name});
        std::error_code ec;
        return fs::copy_file(original, path, ec) ? path : std::string();
    }

    bool start() {
        singalo.setProcessEnvironment(env);
        singalo.setProcessChannelMode(QProcess::ForwardedChannels);
        singalo.start(QString(std::getenv("QB_BIN_DIR")) + "/Singalo", {});
        if (!singalo.waitForStarted(10000)) return false;
        if (!until([&] { return window() != 0; }, 10000)) return false;
        spin(800);  // its window is made and shown; it takes messages at once now
        return true;
    }
    void end() {
        if (singalo.state() == QProcess::NotRunning) return;
        singalo.terminate();
        if (!singalo.waitForFinished(5000)) singalo.kill();
        singalo.waitForFinished(3000);
    }
    WindowHandle window() { return bus.findWindow(protocol::caption::Singalo); }

    void spin(int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (Clock::now() < until);
    }
    bool until(const std::function<bool()>& done, int ms) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (Clock::now() >= deadline) return false;
            spin(10);
        }
        return true;
    }

    // Padlink's MIDI: note on channel 2 (22 Play, 23 Stop, 5 up, 6 down).
    void note(int n) { bus.postMessage(window(), 0x91u | (static_cast<std::uint32_t>(n) << 8) | (100u << 16), 0); }
    // Tonello's announced video: the path as copy data, then 41.
    void announce(const std::string& path, int offsetMs) {
        const WindowHandle w = window();
        bus.sendCopyData(w, 0, path);
        bus.postMessage(w, cmd::StartAnnouncedVideo, offsetMs);
    }

    std::vector<Running> kinoluxes() const { return kinoluxesIn(dir); }
    // None running, waited for at most ms.
    bool noKinolux(int ms) {
        return until([&] { return kinoluxes().empty(); }, ms);
    }
    // A Kinolux of that video that is not `other`; 0 when none came within ms.
    int kinoluxOf(const std::string& video, int other, int ms) {
        int pid = 0;
        until(
            [&] {
                for (const Running& r : kinoluxes())
                    if (r.video == video && r.pid != other) pid = r.pid;
                return pid != 0;
            },
            ms);
        return pid;
    }
};

// How long the programs get to settle before the count: longer than a
// Kinolux needs to come up, so that one Singalo lost track of would be seen.
constexpr int kSettleMs = 1200;

TEST(SingaloOneVideo, PlayThenStopLeavesNoKinolux) {
    Party party;
    const std::string a = party.video("A_Film.mp4", 30);
    ASSERT_FALSE(a.empty());
    ASSERT_TRUE(party.start());
    for (const int delay : kDelaysMs) {
        SCOPED_TRACE(cat({"Stop ", std::to_string(delay), " ms after Play"}));
        party.note(22);
        party.spin(delay);
        party.note(23);
        party.spin(kSettleMs);
        EXPECT_TRUE(party.kinoluxes().empty()) << "still playing: " << names(party.kinoluxes());
        ASSERT_TRUE(party.noKinolux(3000));
        party.note(5);  // Stop moved the selection on: back to A
    }
}

TEST(SingaloOneVideo, PlayAThenPlayBLeavesOnlyB) {
    Party party;
    const std::string a = party.video("A_Film.mp4", 30);
    const std::string b = party.video("B_Film.mp4", 30);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    ASSERT_TRUE(party.start());
    for (const int delay : kDelaysMs) {
        SCOPED_TRACE(cat({"B ", std::to_string(delay), " ms after A"}));
        party.note(22);
        party.spin(delay);
        party.note(6);
        party.note(22);
        party.spin(kSettleMs);
        const std::vector<Running> now = party.kinoluxes();
        ASSERT_EQ(now.size(), 1u) << "playing: " << names(now);
        EXPECT_EQ(now[0].video, b);
        party.note(23);
        ASSERT_TRUE(party.noKinolux(3000));
        party.note(5);
        party.note(5);
    }
}

TEST(SingaloOneVideo, NoKinoluxOutlivesSingalo) {
    // SIGTERM: Singalo closes as after "Ja"; SIGKILL: the system ends its
    // Kinolux for it.
    for (const int sig : {SIGTERM, SIGKILL}) {
        for (const int delay : kDelaysMs) {
            SCOPED_TRACE(cat({sig == SIGTERM ? "SIGTERM " : "SIGKILL ", std::to_string(delay), " ms after Play"}));
            // Killed at once, Singalo never reads the Play: two later rows.
            if (sig == SIGKILL && delay != 50 && delay != 200) continue;
            Party party;
            ASSERT_FALSE(party.video("A_Film.mp4", 30).empty());
            ASSERT_TRUE(party.start());
            party.note(22);
            party.spin(delay);
            ::kill(static_cast<pid_t>(party.singalo.processId()), sig);
            ASSERT_TRUE(party.singalo.waitForFinished(5000));
            // Nobody can start one now: the count only has to fall to none.
            EXPECT_TRUE(party.noKinolux(1500)) << "left running: " << names(party.kinoluxes());
            // None left behind for the next round, whatever happened.
            for (const Running& r : party.kinoluxes()) ::kill(r.pid, SIGKILL);
        }
    }
}

TEST(SingaloOneVideo, AnAnnouncedVideoDuringAReplayEndsTheReplay) {
    Party party;
    const std::string own = party.video("A_Film.mp4", 40);
    const std::string clip = party.video("Clip.mp4", 3, false);
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(clip.empty());
    ASSERT_TRUE(party.start());
    // The own video plays more than 3 s, so that it comes back after an
    // announced one.
    party.note(22);
    const int first = party.kinoluxOf(own, 0, 5000);
    ASSERT_NE(first, 0);
    party.spin(4300);
    party.announce(clip, 0);
    int replaced = first;
    for (const int delay : kDelaysMs) {
        SCOPED_TRACE(cat({"announced ", std::to_string(delay), " ms after the replay started"}));
        // The announced video ends; the own one starts again.
        const int replay = party.kinoluxOf(own, replaced, 8000);
        ASSERT_NE(replay, 0) << "no replay";
        replaced = replay;
        party.spin(delay);
        party.announce(clip, 0);
        party.spin(900);  // the clip plays 2.5 s
        const std::vector<Running> now = party.kinoluxes();
        ASSERT_EQ(now.size(), 1u) << "playing: " << names(now);
        EXPECT_EQ(now[0].video, clip);
    }
    party.note(23);
    EXPECT_TRUE(party.noKinolux(3000));
}

TEST(SingaloOneVideo, ALengthFromAnotherProcessCountsForNothing) {
    // A length report of a Kinolux replaced while it opened arrives after
    // the current one's own. Here the test process sends it: for Singalo it
    // is a process other than its current Kinolux, as the replaced one is.
    // Taken for the current video's, its 4 s would move the selection on at
    // the next position (less than 5 s left), and Play would then start B.
    Party party;
    const std::string a = party.video("A_Film.mp4", 30);
    ASSERT_FALSE(party.video("B_Film.mp4", 30).empty());
    ASSERT_TRUE(party.start());
    party.note(22);
    const int first = party.kinoluxOf(a, 0, 5000);
    ASSERT_NE(first, 0);
    party.spin(1000);  // its own length and the first positions came
    party.bus.postMessage(party.window(), cmd::VideoLength, 4000);
    party.spin(600);  // positions of the current video
    party.note(22);   // the selected title again
    ASSERT_NE(party.kinoluxOf(a, first, 5000), 0) << "playing: " << names(party.kinoluxes());
    party.spin(300);
    EXPECT_EQ(party.kinoluxes().size(), 1u) << "playing: " << names(party.kinoluxes());
}

TEST(SingaloOneVideo, AStartWhileAnErrorBoxIsOpenWaitsForIt) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool are not installed";
    testing::XDisplay display;
    ASSERT_TRUE(display.up) << "no X server";
    Party party;
    const std::string a = party.video("A_Film.mp4", 30);
    ASSERT_FALSE(a.empty());
    party.env.insert("DISPLAY", QString::fromStdString(display.name));
    party.env.insert("QT_QPA_PLATFORM", "xcb");
    party.env.insert("SDL_AUDIODRIVER", "qb_no_such_driver");  // no sound input: the visualisation's box
    ASSERT_TRUE(party.start());
    const auto windows = [&] { return display.xdotool({"search", "--onlyvisible", "--name", "^Singalo$"}); };
    ASSERT_TRUE(party.until([&] { return !windows().empty(); }, 5000));
    const std::string before = windows();

    // "Wellen 1" by MIDI: the sound input cannot be opened, a box says so.
    party.bus.postMessage(party.window(), 0x92u | (0u << 8) | (100u << 16), 0);
    std::string box;
    ASSERT_TRUE(party.until(
        [&] {
            std::stringstream all(windows());
            for (std::string id; std::getline(all, id);)
                if (before.find(id) == std::string::npos) box = id;
            return !box.empty();
        },
        5000))
        << "no error box";
    // Play while the box is open: nothing starts inside the visualisation's start.
    party.note(22);
    party.spin(1000);
    EXPECT_TRUE(party.kinoluxes().empty()) << "started inside the open box: " << names(party.kinoluxes());

    // The box is answered; then the start is carried out.
    display.xdotool({"windowfocus", "--sync", QString::fromStdString(box)});
    display.xdotool({"key", "--clearmodifiers", "Return"});
    ASSERT_TRUE(party.until([&] { return !party.kinoluxes().empty(); }, 5000)) << "the start was lost";
    party.spin(kSettleMs);
    const std::vector<Running> now = party.kinoluxes();
    ASSERT_EQ(now.size(), 1u) << "playing: " << names(now);
    EXPECT_EQ(now[0].video, a);
}

}  // namespace
}  // namespace qb::singalo
