// Between real processes through a private PulseAudio server with two null
// sinks: Tonello starts Tonello_Preview one second after start-up, the
// preview plays a title handed to it on the second sink, and its intro mark
// lands in the list file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/audio/testing/pulse_server.h"
#include "platform/audio/testing/signal.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/settings/reg_file_store.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/temp_home.h"
#include "preview/tpreview_form.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/midi.h"
#include "tonello/library/list_file.h"

namespace qb::preview {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace audiotest;

// Lets the test's own message sockets work while it waits.
void spin(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(PreviewPulse, TonelloStartsThePreviewWhichPlaysOnTheSecondSinkAndMarksTheIntro) {
    if (!havePulse()) GTEST_SKIP() << "pulseaudio and parec are not installed";
    const std::string dir = qb::testing::makeTempDir("pp");
    PulseServer pulse(dir, {{"qb_eins", "QbEins"}, {"qb_zwei", "QbZwei"}});
    ASSERT_TRUE(pulse.up()) << "the sound server did not come up";

    // The user's home: the preview's card as Tonello stores it, one list
    // file with one title.
    const std::string home = dir + "/home";
    const std::string data = home + "/.local/share/Quillbrook/Orvelia";
    fs::create_directories(data);
    fs::create_directories(home + "/Music");
    {
        RegFileStore store(home + "/.config/Quillbrook");
        SettingsKey key(store, kSettingsKey);
        key.setString("PreviewSD", "QbZwei");
        ASSERT_TRUE(key.write());
    }
    const std::string song = home + "/Music/Ton.wav";
    ASSERT_TRUE(writeWav(song, sine(1000, 0.5, 40.0)));
    const std::string list = data + "/DateilisteTest.dat";
    ASSERT_TRUE(createEmptyListFile(list));
    TitleRecord record;
    record.Interpret = "Ton";
    record.Titel = "Tausend";
    record.Pfad = song;
    ASSERT_TRUE(appendTitleRecord(list, record));

    QProcessEnvironment env = pulse.env();
    env.insert("HOME", QString::fromStdString(home));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(home + "/.local/share"));
    env.insert("SDL_AUDIODRIVER", "pulseaudio");
    env.insert("QT_QPA_PLATFORM", "offscreen");

    MonitorRecorder one("qb_eins", pulse.env()), two("qb_zwei", pulse.env());
    ASSERT_TRUE(one.started());
    ASSERT_TRUE(two.started());

    SocketMessageBus bus;
    QProcess tonello;
    tonello.setProcessEnvironment(env);
    tonello.setProcessChannelMode(QProcess::ForwardedChannels);
    tonello.start(QString::fromStdString(std::string(std::getenv("QB_BIN_DIR")) + "/Tonello"), {});
    ASSERT_TRUE(tonello.waitForStarted(5000));
    struct Ender {
        QProcess& p;
        ~Ender() {
            if (p.state() == QProcess::NotRunning) return;
            p.kill();
            p.waitForFinished(3000);
        }
    } ender{tonello};

    // Tonello's window first, the preview's about a second later.
    auto waitFor = [&](const char* caption, int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            if (const WindowHandle h = bus.findWindow(caption)) return h;
            spin(20);
        }
        return WindowHandle{0};
    };
    ASSERT_NE(waitFor(protocol::caption::Orvelia, 15000), 0u) << "Tonello did not come up";
    const auto tonelloUp = Clock::now();
    ASSERT_NE(waitFor(protocol::caption::Preview, 15000), 0u) << "Tonello did not start the preview";
    const double startedAfter = std::chrono::duration<double>(Clock::now() - tonelloUp).count();
    EXPECT_GT(startedAfter, 0.7);

    // Tonello's pre-listen: page 0, record 0.
    ASSERT_TRUE(bus.postMessage(bus.findWindow(protocol::caption::Preview), protocol::preview_cmd::PlayTitle, 0));
    std::int64_t soundAt = -1;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    bool marked = false;
    while (Clock::now() < deadline) {
        spin(5);
        one.read();
        two.read();
        if (soundAt < 0) soundAt = firstAbove(channel(two.samples, 0, 0, two.frames()), 0.05);
        // About twelve seconds into the title, the operator presses "In".
        if (!marked && soundAt >= 0 && two.frames() >= soundAt + 12 * 44100) {
            ASSERT_TRUE(bus.postMessage(bus.findWindow(protocol::caption::Preview),
                                        protocol::packMidi(146, protocol::preview_midi::NoteIntro, 100), 0));
            marked = true;
        }
        if (marked && readTitleRecord(list, 0)->Intro != 0) break;
    }
    ASSERT_GE(soundAt, 0) << "no sound reached the second sink";
    const auto heard = channel(two.samples, 0, soundAt + 4410, 22050);
    ASSERT_EQ(heard.size(), 22050u);
    // The title's tone (a busy machine may drop a block now and then, which
    // the count of zero crossings sees as a slightly lower pitch).
    EXPECT_NEAR(zeroCrossingHz(heard), 1000.0, 20.0);
    EXPECT_GT(rms(heard), 0.05);
    EXPECT_LT(peak(channel(one.samples, 0, 0, one.frames())), 0.001) << "the first sink is Tonello's";
    EXPECT_NEAR(readTitleRecord(list, 0)->Intro, 12000, 1000);

    // Ending Tonello ends the preview too.
    tonello.terminate();
    EXPECT_TRUE(tonello.waitForFinished(10000));
    const auto gone = Clock::now() + std::chrono::seconds(10);
    while (bus.findWindow(protocol::caption::Preview) && Clock::now() < gone) spin(50);
    EXPECT_EQ(bus.findWindow(protocol::caption::Preview), 0u) << "the preview did not end";
    RegFileStore store(home + "/.config/Quillbrook");
    const SettingsKey key(store, kSettingsKey);
    int volume = -1;
    EXPECT_TRUE(key.readInteger("PreviewLautstaerke", volume));
    EXPECT_EQ(volume, 64);
}

}  // namespace
}  // namespace qb::preview
