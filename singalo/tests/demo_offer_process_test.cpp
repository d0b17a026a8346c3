// The real Singalo in a new home on a private X server (Xvfb): with nothing
// below the music folder its first question offers the demo library; Return
// (the box's default, "Ja") makes it with the real maker while Singalo goes
// on, the answer is kept, and the demo's karaoke folder is offered next.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "platform/settings/reg_file_store.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/temp_home.h"
#include "shared/first_start/demo_offer.h"
#include "singalo/core/singalo_settings.h"
#include "singalo/tests/x_display.h"

namespace qb::singalo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TEST(SingaloFirstStart, ARealSingaloInANewHomeOffersTheDemoLibraryAndMakesItOnReturn) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool are not installed";
    testing::XDisplay display;
    ASSERT_TRUE(display.up) << "no X server";
    const std::string dir = qb::testing::makeTempDir("firststart");
    const std::string home = dir + "/home";
    // A runtime folder of its own: no Singalo of another test is found there
    // as the one running.
    const std::string runtime = dir + "/run";
    std::error_code ec;
    ASSERT_TRUE(fs::create_directories(home, ec)) << ec.message();
    ASSERT_TRUE(fs::create_directories(runtime, ec)) << ec.message();
    fs::permissions(runtime, fs::perms::owner_all, ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::string bin = std::getenv("QB_BIN_DIR");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home));
    // Nothing of an earlier test's sound server or folders.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_MUSIC_DIR", "PULSE_SERVER", "PULSE_RUNTIME_PATH"})
        env.remove(name);
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    env.insert("DISPLAY", QString::fromStdString(display.name));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QB_MPV_AO", "null");
    QProcess singalo;
    singalo.setProcessEnvironment(env);
    singalo.setProcessChannelMode(QProcess::ForwardedChannels);
    singalo.start(QString::fromStdString(bin + "/Singalo"), {});
    ASSERT_TRUE(singalo.waitForStarted(10000));
    testing::Ended ended{singalo};

    // Windows named "Singalo" (the question boxes carry the program's name).
    const auto windows = [&] {
        const std::string ids = display.xdotool({"search", "--onlyvisible", "--name", "^Singalo$"});
        return ids.empty() ? 0 : 1 + static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
    };
    const auto waitFor = [&](auto done, std::chrono::seconds most) {
        const auto until = Clock::now() + most;
        while (!done() && Clock::now() < until && singalo.state() == QProcess::Running)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return done();
    };
    // Before the main window shows, the question is the one window.
    ASSERT_TRUE(waitFor([&] { return windows() == 1; }, std::chrono::seconds(30))) << "no question came up";
    const std::string box = display.xdotool({"search", "--onlyvisible", "--name", "^Singalo$"});
    display.xdotool({"windowfocus", "--sync", QString::fromStdString(box)});
    display.xdotool({"key", "--clearmodifiers", "Return"});

    const std::string music = home + "/Music";
    EXPECT_TRUE(waitFor([&] { return fs::is_directory(music + "/Quillbrook Demo/Karaoke"); }, std::chrono::minutes(3)))
        << "the demo library was not made";
    RegFileStore store(home + "/.config/Quillbrook");
    std::string answer;
    SettingsKey(store, kSettingsKey).readString(DemoOffer::kAnswerValue, answer);
    EXPECT_EQ(answer, "Ja");
    // The main window and, once the library is there, the karaoke folder's question.
    EXPECT_TRUE(waitFor([&] { return windows() == 2; }, std::chrono::seconds(30)))
        << "the karaoke folder was not offered after the library was made";
    EXPECT_EQ(singalo.state(), QProcess::Running);
}

}  // namespace
}  // namespace qb::singalo
