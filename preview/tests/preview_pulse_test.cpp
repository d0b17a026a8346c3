// Between real processes through a private PulseAudio server with two null
// sinks: Tonello starts Tonello_Preview one second after start-up, the
// preview plays a title handed to it on the second sink, and its intro mark
// lands in the list file. The second test runs Tonello's own code in this
// process on the real desktop services: its pre-listen reaches the preview
// process while its own title plays on the first sink, and the title marked
// in the preview then starts in Tonello at its intro.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/testing/pulse_server.h"
#include "platform/audio/testing/signal.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/testing/event_spin.h"
#include "platform/controls/scripted_dialogs.h"
#include "platform/desktop/desktop_services.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/settings/reg_file_store.h"
#include "platform/settings/settings_key.h"
#include "platform/testing/temp_home.h"
#include "preview/tpreview_form.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/midi.h"
#include "tonello/library/list_file.h"
#include "tonello/library/title_item.h"
#include "tonello/player/tonello_program.h"

namespace qb::preview {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace audiotest;

// Lets the test's own message sockets work while it waits.
using qb::testing::spin;

// The pitch of what sounds in x: 44,100 over the median distance between
// rising zero crossings (placed between samples). A busy machine may leave
// gaps in a sink's recording; the median does not see them.
double soundingHz(const std::vector<double>& x) {
    std::vector<double> at, periods;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0 && x[i] >= 0.0) at.push_back(static_cast<double>(i - 1) + -x[i - 1] / (x[i] - x[i - 1]));
    for (std::size_t k = 1; k < at.size(); ++k) periods.push_back(at[k] - at[k - 1]);
    if (periods.empty()) return 0.0;
    std::nth_element(periods.begin(), periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2), periods.end());
    return 44100.0 / periods[periods.size() / 2];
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
    // the median period does not see).
    EXPECT_NEAR(soundingHz(heard), 1000.0, 20.0);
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

// A rising tone whose pitch tells the position in the title: 400 Hz at the
// start, 50 Hz more per second.
constexpr double kGlideStartHz = 400.0;
constexpr double kGlideHzPerSecond = 50.0;
double glideSecondsAt(double hz) { return (hz - kGlideStartHz) / kGlideHzPerSecond; }

TEST(PreviewPulse, TonellosPreListenPlaysOnTheSecondSinkAndItsNextStartBeginsAtTheIntro) {
    if (!havePulse()) GTEST_SKIP() << "pulseaudio and parec are not installed";
    const std::string dir = qb::testing::makeTempDir("pt");
    PulseServer pulse(dir, {{"qb_eins", "QbEins"}, {"qb_zwei", "QbZwei"}});
    ASSERT_TRUE(pulse.up()) << "the sound server did not come up";

    // This process's private home: the preview's card as Tonello stores it,
    // one list file with Tonello's own title (a steady 440 Hz) and the title
    // to pre-listen (the rising tone).
    const std::string home = std::getenv("HOME");
    const std::string data = std::string(std::getenv("XDG_DATA_HOME")) + "/Quillbrook/Orvelia";
    fs::create_directories(data);
    fs::create_directories(home + "/Music");
    {
        RegFileStore store(std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quillbrook");
        SettingsKey key(store, kSettingsKey);
        key.setString("PreviewSD", "QbZwei");
        ASSERT_TRUE(key.write());
    }
    const std::string steady = home + "/Music/Steady.wav";
    const std::string glide = home + "/Music/Glide.wav";
    ASSERT_TRUE(writeWav(steady, sine(440, 0.5, 60.0)));
    ASSERT_TRUE(writeWav(glide, makeSignal(44100, 2, 40 * 44100, [](std::int64_t frame, int) {
                             const double t = static_cast<double>(frame) / 44100.0;
                             const double phase = kGlideStartHz * t + kGlideHzPerSecond / 2.0 * t * t;
                             return static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * phase));
                         })));
    const std::string list = data + "/DateilisteTest.dat";
    ASSERT_TRUE(createEmptyListFile(list));
    TitleRecord own, marked;
    own.Interpret = "Aaa";
    own.Titel = "Vierhundertvierzig";
    own.Pfad = steady;
    marked.Interpret = "Bbb";
    marked.Titel = "Gleitton";
    marked.Pfad = glide;
    ASSERT_TRUE(appendTitleRecord(list, own));
    ASSERT_TRUE(appendTitleRecord(list, marked));

    // Tonello here and the preview it starts talk to the private server; the
    // preview is found on the path.
    for (const QString& name : pulse.env().keys())
        if (name.startsWith("PULSE_"))
            setenv(name.toUtf8().constData(), pulse.env().value(name).toUtf8().constData(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    setenv("PATH", (std::string(std::getenv("QB_BIN_DIR")) + ":" + std::getenv("PATH")).c_str(), 1);

    MonitorRecorder one("qb_eins", pulse.env()), two("qb_zwei", pulse.env());
    ASSERT_TRUE(one.started());
    ASSERT_TRUE(two.started());

    SocketMessageBus bus;
    auto waitFor = [&](const char* caption, int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            if (const WindowHandle h = bus.findWindow(caption)) return h;
            spin(20);
        }
        return WindowHandle{0};
    };
    // Waits while recording both sinks, until done() or ms have passed.
    auto record = [&](int ms, const std::function<bool()>& done) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            spin(5);
            one.read();
            two.read();
            if (done()) return true;
        }
        return false;
    };

    // A message box would wait for a user here: it is answered and counted instead.
    ScriptedDialogs dialogs;
    {
        DesktopServices desktop;
        Services services = desktop.services;
        services.dialogs = &dialogs;
        tonello::TonelloProgram program(services);
        ASSERT_TRUE(program.start());
        tonello::TMPlayForm& f = *program.MPlayForm;
        const WindowHandle preview = waitFor(protocol::caption::Preview, 20000);
        ASSERT_NE(preview, 0u) << "Tonello did not start the preview";
        struct EndPreview {
            SocketMessageBus& bus;
            ~EndPreview() {
                if (const WindowHandle h = bus.findWindow(protocol::caption::Preview))
                    bus.postMessage(h, protocol::preview_cmd::End, 0);
            }
        } endPreview{bus};

        f.CurrentPage = 0;
        f.ShowPage();
        auto itemOf = [&](const std::string& titel) {
            for (int i = 0; i < f.DateiListBox.count(); ++i)
                if (f.DateiListBox.items()[i].find(titel) != std::string::npos) return i;
            return -1;
        };
        const int ownItem = itemOf("Vierhundertvierzig"), markedItem = itemOf("Gleitton");
        ASSERT_GE(ownItem, 0);
        ASSERT_GE(markedItem, 0);
        auto play = [&](int item) {
            f.PlayListBox.items().add(std::string(titleItemWithoutPath(f.DateiListBox.items()[item])));
            f.PrepareNext();
            f.PlayItemClick();
        };

        // Tonello plays its own title; then the operator pre-listens to the other.
        play(ownItem);
        const std::int64_t oneFrom = one.frames();
        f.DateiListBox.selectItem(markedItem);
        f.VorhoerItemClick();
        EXPECT_TRUE(f.PreviewActive);

        std::int64_t soundAt = -1;
        bool pressed = false;
        const bool intro = record(40000, [&] {
            if (soundAt < 0) soundAt = firstAbove(channel(two.samples, 0, 0, two.frames()), 0.05);
            // About twelve seconds into the title, the operator presses "In".
            if (!pressed && soundAt >= 0 && two.frames() >= soundAt + 12 * 44100) {
                bus.postMessage(preview, protocol::packMidi(146, protocol::preview_midi::NoteIntro, 100), 0);
                pressed = true;
            }
            return pressed && readTitleRecord(list, 1)->Intro != 0;
        });
        ASSERT_GE(soundAt, 0) << "no sound reached the second sink";
        ASSERT_TRUE(intro) << "no intro was written";
        // Where the preview was when "In" came: twelve seconds of the sink's
        // recording, less any gaps a busy machine left in the playing.
        const std::int32_t introMs = readTitleRecord(list, 1)->Intro;
        EXPECT_GT(introMs, 6000);
        EXPECT_LT(introMs, 13000);

        // The second sink carried the pre-listen from its start, the first one
        // Tonello's own title at the same time.
        // The pitch of its first tenth of a second (gaps of a busy machine
        // later on would shift the place that a later window finds).
        const double preListenHz = soundingHz(channel(two.samples, 0, soundAt + 441, 4410));
        EXPECT_NEAR(glideSecondsAt(preListenHz), 0.06, 0.5) << preListenHz << " Hz";
        const std::int64_t ownAt = firstAbove(channel(one.samples, 0, oneFrom, one.frames() - oneFrom), 0.01);
        ASSERT_GE(ownAt, 0) << "Tonello's own title was not heard on the first sink";
        const auto sameTimeOnOne = channel(one.samples, 0, std::max(oneFrom + ownAt, soundAt) + 22050, 22050);
        EXPECT_NEAR(soundingHz(sameTimeOnOne), 440.0, 15.0);
        EXPECT_GT(rms(sameTimeOnOne), 0.01) << "the first sink is Tonello's";

        // Tonello stops; the marked title, put in the playlist now, starts at its intro.
        f.StopItemClick();
        const std::int64_t stopFrom = one.frames();
        ASSERT_TRUE(record(5000, [&] {
            return one.frames() > stopFrom + 8820 && peak(channel(one.samples, 0, one.frames() - 8820, 8820)) < 0.005;
        })) << "Tonello's title did not stop";
        const std::int64_t stoppedAt = one.frames();
        play(markedItem);
        std::int64_t startAt = -1;
        record(15000, [&] {
            startAt = firstAbove(channel(one.samples, 0, stoppedAt, one.frames() - stoppedAt), 0.01);
            return startAt >= 0 && one.frames() >= stoppedAt + startAt + 22050;
        });
        ASSERT_GE(startAt, 0) << "the marked title was not heard on the first sink";
        // The pitch of its first tenth of a second tells the place it starts at.
        const auto started = channel(one.samples, 0, stoppedAt + startAt + 441, 4410);
        const double startHz = soundingHz(started);
        EXPECT_GT(rms(started), 0.01);
        EXPECT_NEAR(glideSecondsAt(startHz), introMs / 1000.0 + 0.06, 0.5)
            << startHz << " Hz; the intro is at " << introMs << " ms";
        EXPECT_EQ(dialogs.count(DialogKind::Message), 0) << dialogs.last(DialogKind::Message)->text;
        f.StopItemClick();
    }
    const auto gone = Clock::now() + std::chrono::seconds(10);
    while (bus.findWindow(protocol::caption::Preview) && Clock::now() < gone) spin(50);
    EXPECT_EQ(bus.findWindow(protocol::caption::Preview), 0u) << "the preview did not end";
}

}  // namespace
}  // namespace qb::preview
