// The end of the desktop session (SIGTERM) while a program shows a box or a
// dialog: every program of the suite that can show one ends within a few
// seconds, as after "Ja" to its close question, and its settings are written.
// The real programs on a private X server, each in an empty home of its own.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/text.h"
#include "platform/testing/temp_home.h"
#include "singalo/tests/x_display.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A WAV of 32-bit float samples: Tagsmith loads it and says that it only
// reads PCM.
void writeFloatWav(const std::string& path) {
    std::string b = "RIFF";
    const auto u32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto u16 = [&b](std::uint16_t v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
    };
    const std::uint32_t dataBytes = 8 * 441;
    u32(4 + 24 + 8 + dataBytes);
    b += "WAVEfmt ";
    u32(16);
    u16(3);  // IEEE float
    u16(2);
    u32(44100);
    u32(44100 * 8);
    u16(8);
    u16(32);
    b += "data";
    u32(dataBytes);
    b.append(dataBytes, '\0');
    std::ofstream(path, std::ios::binary) << b;
}

struct ProgramCase {
    const char* program;
    const char* boxCaption;  // the box or dialog open when the signal comes (a pattern)
    const char* settingsFile;
    const char* storedValue;  // a value the close writes, as it stands in the file
    const char* focusFirst;   // a window that gets the focus first (its activation opens the box), or none
    std::function<void(const std::string& home, QProcessEnvironment& env, QStringList& args)> prepare;
};

TEST(SessionEnd, SigtermWithABoxOpenEndsEachProgramAndWritesItsSettings) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool are not installed";
    singalo::testing::XDisplay display;
    ASSERT_TRUE(display.up) << "no X server";
    const std::string bin = qgetenv("QB_BIN_DIR").toStdString();

    const ProgramCase cases[] = {
        // A fresh home with a title in the music folder (so the demo library
        // is not offered): the first activation asks for the music folder.
        {"Tonello", "Musikordner w.*hlen", "Orvelia.reg", "\"Musikordner\"=", "Orvelia",
         [](const std::string& home, QProcessEnvironment&, QStringList&) {
             std::error_code ec;
             fs::create_directories(home + "/Music", ec);
             std::ofstream(home + "/Music/Lied.mp3") << "ID3";
         }},
        // No sound output can be opened: "Error initializing audio!".
        {"Tonello_Preview", "Preview", "Orvelia.reg", "\"PreviewTop\"=", nullptr,
         [](const std::string&, QProcessEnvironment& env, QStringList&) {
             env.insert("SDL_AUDIODRIVER", "keine_ausgabe");
         }},
        // No folder chosen yet, the demo library there: the first start's
        // question (its karaoke folder; a song in it, so the demo library
        // itself is not offered).
        {"Singalo", "Singalo", "Singalo.reg", "\"Lautstaerke\"=", nullptr,
         [](const std::string& home, QProcessEnvironment&, QStringList&) {
             std::error_code ec;
             fs::create_directories(home + "/Music/Quillbrook Demo/Karaoke", ec);
             std::ofstream(home + "/Music/Quillbrook Demo/Karaoke/01_Lied.mp3") << "ID3";
         }},
        // A WAV that is not PCM: "Dateiformat nicht unterstützt".
        {"Tagsmith", "Tagsmith", "Orvelia.reg", "\"EditTop\"=", nullptr,
         [](const std::string& home, QProcessEnvironment&, QStringList& args) {
             writeFloatWav(home + "/Float.wav");
             args << QString::fromStdString(home + "/Float.wav");
         }},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string home = testing::makeTempDir(c.program);
        const std::string runtime = home + "/run";
        std::error_code ec;
        ASSERT_TRUE(fs::create_directories(runtime, ec)) << ec.message();
        fs::permissions(runtime, fs::perms::owner_all, ec);
        ASSERT_FALSE(ec) << ec.message();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(home));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
        env.insert("XDG_DATA_HOME", QString::fromStdString(home + "/.local/share"));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        env.insert("XDG_MUSIC_DIR", QString::fromStdString(home + "/Music"));
        env.insert("XDG_DOCUMENTS_DIR", QString::fromStdString(home + "/Documents"));
        env.insert("XDG_DOWNLOAD_DIR", QString::fromStdString(home + "/Downloads"));
        env.insert("DISPLAY", QString::fromStdString(display.name));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.insert("QB_MPV_AO", "null");
        env.insert("PATH", "/usr/bin:/bin");  // no companions beside it
        // In the sanitizer build the programs report leaks at their end; the
        // desktop libraries that Qt loads under X11 keep caches for the life of
        // the process, so those are named, as in the test programs.
        {
            const std::string supp = home + "/lsan.supp";
            std::ofstream(supp) << "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libxcb\nleak:libX11\n"
                                   "leak:libSDL2-2.0.so\nleak:libpulse\nleak:libasound.so\n";
            env.insert("LSAN_OPTIONS", QString::fromStdString("suppressions=" + supp));
        }
        QStringList args;
        if (c.prepare) c.prepare(home, env, args);

        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        std::string program = bin;
        program += '/';
        program += c.program;
        p.start(QString::fromStdString(program), args);
        ASSERT_TRUE(p.waitForStarted(5000));
        singalo::testing::Ended ended{p};
        const auto findWindow = [&](const char* caption) {
            const QString name = QString("^") + QString::fromUtf8(caption) + "$";
            std::string found;
            for (int i = 0; i < 200 && found.empty() && p.state() == QProcess::Running; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                found = display.xdotool({"search", "--onlyvisible", "--name", name});
            }
            return found.substr(0, found.find('\n'));
        };
        if (c.focusFirst) {
            const std::string main = findWindow(c.focusFirst);
            ASSERT_FALSE(main.empty()) << "no window " << c.focusFirst;
            display.xdotool({"windowfocus", "--sync", QString::fromStdString(main)});
        }
        const std::string box = findWindow(c.boxCaption);
        ASSERT_FALSE(box.empty()) << "the box did not show";
        // The box, not a main window of the same caption: only one window
        // of the program is on the screen (its main window comes after the
        // start's box), or, for Tonello, the main window and the dialog.
        const std::string all = display.xdotool({"search", "--onlyvisible", "--pid", QString::number(p.processId()), "--name", ".+"});
        EXPECT_EQ(static_cast<int>(std::count(all.begin(), all.end(), '\n')) + 1, c.focusFirst ? 2 : 1) << all;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its loop runs
        std::string reg = home;
        reg += "/.config/Quillbrook/";
        reg += c.settingsFile;
        ASSERT_FALSE(fs::exists(reg, ec)) << "settings written before the end";

        const auto t0 = Clock::now();
        p.terminate();
        EXPECT_TRUE(p.waitForFinished(5000)) << "still running 5 s after SIGTERM";
        EXPECT_LT(Clock::now() - t0, std::chrono::seconds(5));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        std::string stored;
        EXPECT_TRUE(text::readFile(reg, stored)) << "no settings written";
        EXPECT_NE(stored.find(c.storedValue), std::string::npos) << stored;
    }
}

}  // namespace
}  // namespace qb
