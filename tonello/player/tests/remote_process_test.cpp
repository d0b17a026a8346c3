// The remote control between real processes: a running Tonello steered with
// qbmsg, as the controller companion steers it, watched through the windows
// "Preview" and "Singalo" of this test process (the pre-listened title, the
// videos announced for the prepared title and the start of a title).
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/testing/signal.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/messages/tests/peer_process.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/commands.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/player/tests/tonello_harness.h"

namespace qb::tonello::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::pumpUntil;

struct Listener {
    Listener(SocketMessageBus& on, const char* caption) : bus(on) {
        handle = bus.registerWindow(caption, [this](const WindowMessage& m) {
            got.push_back(m);
            return 0;
        });
    }
    ~Listener() { bus.unregisterWindow(handle); }
    std::size_t count(std::uint32_t wParam, MessageKind kind = MessageKind::PlayerCmd) const {
        std::size_t n = 0;
        for (const WindowMessage& m : got) n += m.kind == kind && (kind == MessageKind::CopyData || m.wParam == wParam);
        return n;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const WindowMessage& m : got)
            if (m.kind == MessageKind::CopyData) t.push_back(m.text);
        return t;
    }
    SocketMessageBus& bus;
    WindowHandle handle = 0;
    std::vector<WindowMessage> got;
};

// Runs qbmsg with these arguments while this process keeps taking messages
// (Tonello's copy data to "Singalo" waits for us); its exit code.
int qbmsg(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QString::fromUtf8(qgetenv("QB_BIN_DIR")) + "/qbmsg", args);
    if (!p.waitForStarted(5000)) return -1;
    pumpUntil([&] { return p.state() == QProcess::NotRunning; }, 10000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A title of the library: a short WAV and its companion file naming a video.
TitleRecord title(const std::string& folder, const std::string& artist, const std::string& name) {
    TitleRecord r;
    r.Interpret = artist;
    r.Titel = name;
    r.Genre = "Pop";
    r.Pfad = folder + "/" + artist + " - " + name + ".wav";
    EXPECT_TRUE(qb::audiotest::writeWav(
        r.Pfad, qb::audiotest::makeSignal(44100, 2, 44100 * 30, [](std::int64_t, int) { return 0.1f; })));
    std::ofstream(folder + "/" + artist + " - " + name + ".ini") << "Video=/videos/" << artist << ".mp4\r\n";
    return r;
}

bool wired(MenuItem TMPlayForm::*item) {
    Machine m;
    Tonello t(m);
    return t.program.start() && static_cast<bool>((t.form().*item).onClick);
}

TEST(TonelloRemoteProcess, QbmsgSelectsAddsPlaysAndStopsInARunningTonello) {
    const QString bin = QString::fromUtf8(qgetenv("QB_BIN_DIR")) + "/Tonello";
    ASSERT_TRUE(fs::exists(bin.toStdString()));
    // Its own home, so that its settings and library are its own.
    const std::string home = qb::testing::makeTempDir("remote-home");
    const std::string data = home + "/.local/share/Quillbrook/Orvelia";
    const std::string music = home + "/Music";
    fs::create_directories(data);
    fs::create_directories(music);
    ASSERT_TRUE(createEmptyListFile(data + "/" + listFileName("A")));
    const std::string pageB = data + "/" + listFileName("B");
    ASSERT_TRUE(createEmptyListFile(pageB));
    // Page 1, shown at start, sorted: ABBA (record 1), Cher (0), Nena (2).
    for (const TitleRecord& r :
         {title(music, "Cher", "Believe"), title(music, "ABBA", "Waterloo"), title(music, "Nena", "Irgendwie")})
        ASSERT_TRUE(appendTitleRecord(pageB, r));

    SocketMessageBus bus;
    Listener preview(bus, "Preview"), singalo(bus, "Singalo");
    ASSERT_NE(preview.handle, 0u);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("PATH", "/usr/bin:/bin");  // no companions to be found
    env.insert("HOME", QString::fromStdString(home));
    env.insert("XDG_DATA_HOME", QString::fromStdString(home + "/.local/share"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
    QProcess tonello;
    tonello.setProcessEnvironment(env);
    tonello.setProcessChannelMode(QProcess::ForwardedChannels);
    tonello.start(bin, {});
    ASSERT_TRUE(tonello.waitForStarted(5000));
    struct End {
        QProcess& p;
        ~End() {
            if (p.state() == QProcess::NotRunning) return;
            p.terminate();
            pumpUntil([this] { return p.state() == QProcess::NotRunning; }, 10000);
        }
    } end{tonello};
    ASSERT_TRUE(pumpUntil([&] { return bus.findWindow("Orvelia") != 0; }, 10000));

    // Select: a fast turn back of the jog wheel over the title list stops at
    // the first title, then the note of "Vorhören" hands it to the preview.
    EXPECT_EQ(qbmsg({"post", "Orvelia", "midi", "177", "96", "0"}), 0);
    EXPECT_EQ(qbmsg({"post", "Orvelia", "midi", "145", "35", "127"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return preview.count(protocol::preview_cmd::PlayTitle) == 1; }, 5000));
    EXPECT_EQ(preview.got.back().lParam, 1 + 65536 * 1);  // ABBA
    // One turn further: Cher.
    EXPECT_EQ(qbmsg({"post", "Orvelia", "midi", "177", "96", "73"}), 0);
    EXPECT_EQ(qbmsg({"post", "Orvelia", "midi", "145", "35", "127"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return preview.count(protocol::preview_cmd::PlayTitle) == 2; }, 5000));
    EXPECT_EQ(preview.got.back().lParam, 0 + 65536 * 1);
    EXPECT_EQ(qbmsg({"post", "Orvelia", "2"}), 0);  // the preview stopped

    if (!wired(&TMPlayForm::AddItem)) GTEST_SKIP() << "the playlist's AddItemClick is not wired in this build";

    // Add Cher, then ABBA (one turn back): Cher is prepared, its video announced.
    const auto lastVideo = [&] { return singalo.texts().empty() ? std::string() : singalo.texts().back(); };
    EXPECT_EQ(qbmsg({"post", "Orvelia", "midi", "145", "36", "127"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return lastVideo() == "/videos/Cher.mp4"; }, 5000));
    EXPECT_EQ(qbmsg({"post", "Orvelia", "midi", "177", "96", "55"}), 0);
    EXPECT_EQ(qbmsg({"post", "Orvelia", "midi", "145", "36", "127"}), 0);
    EXPECT_EQ(singalo.count(protocol::singalo_cmd::StartAnnouncedVideo), 0u);
    // Play: Cher starts (41 to "Singalo"); ABBA is prepared by the log step
    // ten seconds later.
    EXPECT_EQ(qbmsg({"post", "Orvelia", "13"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return singalo.count(protocol::singalo_cmd::StartAnnouncedVideo) == 1; }, 5000));
    ASSERT_TRUE(pumpUntil([&] { return lastVideo() == "/videos/ABBA.mp4"; }, 15000));
    // Stop: the player empties and prepares ABBA again.
    const std::size_t before = singalo.texts().size();
    EXPECT_EQ(qbmsg({"post", "Orvelia", "midi", "145", "98", "127"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return singalo.texts().size() == before + 1; }, 5000));
    EXPECT_EQ(lastVideo(), "/videos/ABBA.mp4");
    EXPECT_EQ(singalo.count(protocol::singalo_cmd::StartAnnouncedVideo), 1u);
    // Stop by code, play by code: ABBA starts.
    EXPECT_EQ(qbmsg({"post", "Orvelia", "14"}), 0);
    EXPECT_EQ(qbmsg({"post", "Orvelia", "13"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return singalo.count(protocol::singalo_cmd::StartAnnouncedVideo) == 2; }, 5000));
}

}  // namespace
}  // namespace qb::tonello::testing
