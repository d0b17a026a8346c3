// One Singalo at a time: a second one tells the running one to come to the
// front and ends, before it reads or writes anything.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/controls/testing/front_requests.h"
#include "platform/core/text.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/temp_home.h"
#include "singalo/core/singalo_settings.h"
#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

namespace fs = std::filesystem;

using RequestLog = qb::testing::FrontRequests;

// The second program shares the rig's services, bus and settings, so it finds the first through
// the same in-process bus.
TEST(SingaloSingleInstance, ASecondSingaloBringsTheFirstToTheFrontAndEnds) {
    SingaloRig rig;
    rig.useFolder(0);
    rig.file("A_Lied.mp3");
    rig.start();
    RequestLog log;
    rig.form().setViewListener(&log);
    // Hiding first makes the visible() check below prove that the front request showed the window
    // again.
    rig.form().hide();  // minimised, or behind other windows
    // The settings text and the dialog count taken here are the baseline for "wrote nothing, asked
    // nothing".
    const std::string settings = rig.settingsText();
    const std::size_t asked = rig.dialogs.calls().size();

    SingaloProgram second(rig.services, rig.player, [&rig] { return rig.screens; });
    // start() returning false is how the second signals that it must end.
    EXPECT_FALSE(second.start());
    EXPECT_EQ(log.fronted, (std::vector<std::string>{rig.form().name()}));
    EXPECT_TRUE(rig.form().visible());
    // The second made no window, asked nothing and wrote nothing.
    EXPECT_EQ(second.WplForm, nullptr);
    EXPECT_EQ(rig.dialogs.calls().size(), asked);
    EXPECT_EQ(rig.settingsText(), settings);
    // The caption still resolves to the first window, so the second registered no window of its
    // own.
    EXPECT_EQ(rig.bus.findWindow("Singalo"), rig.form().Handle);
    rig.form().setViewListener(nullptr);

    // Once the first has gone, a Singalo starts again.
    rig.program.reset();
    // The first was destroyed just before, which is what lets this start succeed.
    SingaloProgram third(rig.services, rig.player, [&rig] { return rig.screens; });
    EXPECT_TRUE(third.start());
}

// Looks in $XDG_RUNTIME_DIR/quillbrook for a name beginning with the caption and a dot, so
// "Singalo" does not match "Info Singalo.…". A missing folder yields false through the error_code.
bool socketExists(const std::string& caption) {
    const fs::path sockets = fs::path(qgetenv("XDG_RUNTIME_DIR").toStdString()) / "quillbrook";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(sockets, ec))
        if (e.path().filename().string().rfind(caption + ".", 0) == 0) return true;
    return false;
}

// The real program twice, over the real window messages: the second ends by
// itself at once, with 0; the first goes on and ends on SIGTERM as usual.
TEST(SingaloSingleInstance, RealProgramsSecondEndsByItselfFirstKeepsRunning) {
    const QString bin = QString::fromUtf8(qgetenv("QB_BIN_DIR")) + "/Singalo";
    ASSERT_TRUE(fs::exists(bin.toStdString())) << bin.toStdString();
    const std::string home = qb::testing::makeTempDir("single");
    const std::string media = home + "/Medien";
    fs::create_directories(media);
    {
        RegFileStore store(home + "/.config/Quillbrook");
        SettingsKey key(store, kSettingsKey);
        key.setString("Ordner1", media + "/");
        ASSERT_TRUE(key.write());
    }
    const std::string reg = home + "/.config/Quillbrook/Singalo.reg";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An offscreen platform and null audio let the real binary run without a display or sound
    // device.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("QB_MPV_AO", "null");
    env.insert("HOME", QString::fromStdString(home));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
    env.insert("PATH", "/usr/bin:/bin");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(bin, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // Polls for up to 1000 × 10 ms = 10 s until the first has registered its window.
    for (int i = 0; i < 1000 && !socketExists("Singalo"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(socketExists("Info Singalo"));
    ASSERT_TRUE(socketExists("Singalo"));
    std::string before;
    ASSERT_TRUE(text::readFile(reg, before));

    // A second round shows the first still refuses newcomers after it has answered one.
    for (int round = 0; round < 2; ++round) {
        QProcess second;
        second.setProcessEnvironment(env);
        const auto t0 = std::chrono::steady_clock::now();
        second.start(bin, {});
        ASSERT_TRUE(second.waitForFinished(10000));
        const auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        // The second must end quickly by itself, well inside the 10 s wait.
        EXPECT_LT(took, std::chrono::seconds(5));
        EXPECT_EQ(first.state(), QProcess::Running) << "round " << round;
        std::string now;
        ASSERT_TRUE(text::readFile(reg, now));
        EXPECT_EQ(now, before) << "the second Singalo wrote settings";
    }

    // A normal end of the first is also expected to remove its sockets.
    first.terminate();  // SIGTERM
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(socketExists("Info Singalo"));
}

}  // namespace
}  // namespace qb::singalo::testing
