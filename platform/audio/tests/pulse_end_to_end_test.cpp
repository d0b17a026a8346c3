// End to end through a real sound server: a private PulseAudio server with
// two null sinks; the engine plays a tone on one of them through SDL2, and
// the sinks' monitors are recorded with parec and measured.
#include "platform/audio/audio_engine.h"
#include "platform/audio/sdl_output.h"
#include "platform/audio/testing/lame.h"
#include "platform/audio/testing/signal.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/testing/temp_home.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace qb;
using namespace qb::audiotest;

namespace {

// Records a sink's monitor by running parec with raw 16-bit stereo output at 44.1 kHz; read()
// collects what has arrived into interleaved samples.
class Recorder {
public:
    Recorder(const QString& sink, const QProcessEnvironment& env) {
        p_.setProcessEnvironment(env);
        p_.start("parec", {"-d", sink + ".monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                           "--latency-msec=20"});
    }
    // Killing parec and waiting for it keeps the recorder from outliving the test and the private
    // server it talks to.
    ~Recorder() {
        p_.kill();
        p_.waitForFinished(3000);
    }
    bool started() { return p_.waitForStarted(5000); }
    void read() {
        // Waits at most 5 ms for output, so each call to read also paces the polling loops;
        // returning with nothing read is normal.
        p_.waitForReadyRead(5);
        const QByteArray b = p_.readAllStandardOutput();
        bytes_.append(b);
        // Only whole frames of 4 bytes (two channels of two bytes) are converted; with 10 bytes
        // buffered, 8 become 4 samples and the remaining 2 wait for the next read.
        const std::size_t whole = static_cast<std::size_t>(bytes_.size()) / 4 * 4;
        const auto* s = reinterpret_cast<const std::int16_t*>(bytes_.constData());
        samples.insert(samples.end(), s, s + whole / 2);
        bytes_.remove(0, static_cast<qsizetype>(whole));
    }
    std::vector<std::int16_t> samples;

private:
    QProcess p_;
    QByteArray bytes_;
};

// Sets an environment variable for its lifetime and on destruction restores the old value, or
// unsets the variable if it was not set before. name is kept as a pointer, so it must outlive the
// object.
class EnvOverride {
public:
    EnvOverride(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        had_ = std::getenv(name) != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~EnvOverride() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace

// A private sound server with the two null sinks, and SDL pointed at it.
class PulseEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Both programs are needed: pulseaudio runs the private server and parec records from it;
        // without them the test is skipped instead of failing.
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || QStandardPaths::findExecutable("parec").isEmpty())
            GTEST_SKIP() << "pulseaudio and parec are not installed";
        dir = qb::testing::makeTempDir("pa");
        const std::string socket = dir + "/native";
        // A Unix socket path has a small fixed length limit, so a long temporary directory would
        // make the server fail to listen.
        ASSERT_LT(socket.size(), 100u) << "socket path too long for a Unix socket";
        {
            std::ofstream conf(dir + "/pa.conf");
            // Anonymous auth on the private socket lets clients connect without a cookie; the two
            // sink descriptions are the device names the tests look for among the engine's
            // devices.
            conf << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket << "\n"
                 << "load-module module-null-sink sink_name=qb_eins sink_properties=device.description=QbEins\n"
                 << "load-module module-null-sink sink_name=qb_zwei sink_properties=device.description=QbZwei\n";
        }
        std::filesystem::create_directories(dir + "/rt");
        std::filesystem::create_directories(dir + "/state");
        // Environment for child processes, the server and the parec recorders: HOME, runtime and
        // state paths inside the temp dir keep them off any user session, and PULSE_SERVER points
        // clients at the private socket.
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(dir));
        env.insert("PULSE_RUNTIME_PATH", QString::fromStdString(dir + "/rt"));
        env.insert("PULSE_STATE_PATH", QString::fromStdString(dir + "/state"));
        env.insert("PULSE_SERVER", QString::fromStdString("unix:" + socket));
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Running as root needs --system=false to stay a private per-user server.
        server.start("pulseaudio",
                     {"--daemonize=no", "--exit-idle-time=-1", "-n", "-F", QString::fromStdString(dir + "/pa.conf"),
                      "--system=false", "--disallow-exit", "--use-pid-file=no", "--disable-shm=yes",
                      "--log-level=error", "--log-target=stderr"});
        // The socket appears only once the server has loaded its configuration, so after the
        // process starts, the file is polled every 50 ms for up to 15 s.
        ASSERT_TRUE(server.waitForStarted(5000));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(std::filesystem::exists(socket)) << "the sound server did not come up";
        // These change this process's own environment so that SDL, running in-process, picks the
        // PulseAudio driver and connects to the private server; they are set only after the socket
        // exists.
        driver = std::make_unique<EnvOverride>("SDL_AUDIODRIVER", "pulseaudio");
        pulse = std::make_unique<EnvOverride>("PULSE_SERVER", "unix:" + socket);
        runtime = std::make_unique<EnvOverride>("PULSE_RUNTIME_PATH", dir + "/rt");
    }
    void TearDown() override {
        // The environment is restored before the server goes down; terminate gets 3 s, then kill.
        driver.reset();
        pulse.reset();
        runtime.reset();
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(3000)) {
                server.kill();
                server.waitForFinished(3000);
            }
        }
    }
    std::string dir;
    QProcessEnvironment env;
    QProcess server;
    std::unique_ptr<EnvOverride> driver, pulse, runtime;
};

TEST_F(PulseEndToEnd, AToneOnOneSinkIsHeardThereAndOnlyThere) {
    AudioEngine engine(std::make_unique<SdlOutput>());
    int eins = 0, zwei = 0;
    // Device numbers start at 1 and run through outputDeviceCount, and each sink is found by its
    // description.
    for (int n = 1; n <= engine.outputDeviceCount(); ++n) {
        DeviceInfo info;
        ASSERT_TRUE(engine.deviceInfo(n, info));
        if (info.name == "QbEins") eins = n;
        if (info.name == "QbZwei") zwei = n;
        EXPECT_TRUE(info.flags & kDeviceEnabled);
    }
    ASSERT_NE(eins, 0) << "sink QbEins not among the devices";
    ASSERT_NE(zwei, 0) << "sink QbZwei not among the devices";

    Recorder one("qb_eins", env), two("qb_zwei", env);
    ASSERT_TRUE(one.started());
    ASSERT_TRUE(two.started());

    // Opens the engine on QbEins alone; QbZwei is recorded only to show that nothing leaks onto
    // it.
    ASSERT_TRUE(engine.init(eins));
    DeviceInfo info;
    ASSERT_TRUE(engine.deviceInfo(eins, info));
    EXPECT_TRUE(info.flags & kDeviceInitialised);
    const std::string wav = dir + "/tone.wav";
    ASSERT_TRUE(writeWav(wav, sine(1000, 0.5, 8.0)));
    const StreamHandle h = engine.createStream(wav);
    ASSERT_NE(h, 0u);
    // Volume 0.5 on the tone gives a sine of amplitude 0.25, whose RMS of 0.25/√2 ≈ 0.177 is the 0
    // dB reference in the level check.
    ASSERT_TRUE(engine.setVolume(h, 0.5f));
    ASSERT_TRUE(engine.play(h));

    // A null sink takes a while to pass the first sound: wait for it.
    constexpr std::int64_t kWindow = 22050;
    std::int64_t soundAt = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads both monitors until the left channel first passes 0.05 and a further 4410 + 22050
    // frames have arrived, or 20 s pass; reading two keeps parec's pipe from filling.
    while (std::chrono::steady_clock::now() < deadline) {
        one.read();
        two.read();
        const auto left = channel(one.samples, 0, 0, static_cast<std::int64_t>(one.samples.size() / 2));
        if (soundAt < 0) soundAt = firstAbove(left, 0.05);
        if (soundAt >= 0 && static_cast<std::int64_t>(left.size()) >= soundAt + 4410 + kWindow) break;
    }
    ASSERT_GE(soundAt, 0) << "no sound reached the sink";
    // Measures half a second starting 0.1 s (4410 frames) after the onset, past the start ramp and
    // the sink's first moments.
    const auto heard = channel(one.samples, 0, soundAt + 4410, kWindow);
    ASSERT_EQ(static_cast<std::int64_t>(heard.size()), kWindow);
    EXPECT_NEAR(zeroCrossingHz(heard), 1000.0, 2.0);
    EXPECT_NEAR(dB(rms(heard) / (0.25 / std::sqrt(2.0))), 0.0, 0.5);
    EXPECT_LT(peak(channel(two.samples, 0, 0, static_cast<std::int64_t>(two.samples.size() / 2))), 0.001)
        << "the other sink stays silent";
    EXPECT_GT(engine.positionBytes(h), 0);
    EXPECT_TRUE(engine.free());
}

// Two 6 s titles, the first only on the left and the second only on the right, so each channel of
// one recording follows one title.
TEST_F(PulseEndToEnd, AnAutomaticCrossFadeStartsTheSecondTitleAtItsPointAndOverlapsTheFirst) {
    // Two MP3 titles as the decks play them: the second starts when the first
    // has less than 2 s left (the player's monitor, ticking every 200 ms),
    // and the first plays on to its end.
    if (!haveLame()) GTEST_SKIP() << "lame is needed";
    AudioEngine engine(std::make_unique<SdlOutput>());
    int eins = 0;
    for (int n = 1; n <= engine.outputDeviceCount(); ++n) {
        DeviceInfo info;
        ASSERT_TRUE(engine.deviceInfo(n, info));
        if (info.name == "QbEins") eins = n;
    }
    ASSERT_NE(eins, 0);
    Recorder one("qb_eins", env);
    ASSERT_TRUE(one.started());
    ASSERT_TRUE(engine.init(eins));
    // The first title on the left only, the second on the right only.
    auto title = [&](int ch, double seconds, const std::string& name) {
        const std::string wav = dir + "/" + name + ".wav", mp3 = dir + "/" + name + ".mp3";
        EXPECT_TRUE(writeWav(
            wav, makeSignal(44100, 2, static_cast<std::int64_t>(seconds * 44100), [=](std::int64_t i, int c) {
                return c == ch
                           ? static_cast<float>(0.5 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / 44100.0))
                           : 0.0f;
            })));
        EXPECT_TRUE(runLame({"-b", "192", "-m", "s"}, wav, mp3));
        return engine.createStream(mp3);
    };
    const StreamHandle a = title(0, 6.0, "eins");
    const StreamHandle b = title(1, 6.0, "zwei");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_TRUE(engine.play(a));
    bool started = false;
    // Positions are bytes divided by 4, one frame of two 16-bit channels.
    std::int64_t startedAtA = -1;  // position of the first title when the second started, frames
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::int64_t soundAt = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        one.read();
        const std::int64_t pos = engine.positionBytes(a) / 4;
        // Checked every 200 ms like the player's monitor: the second title starts once, when fewer
        // than 88200 frames (2 s) of the first remain.
        if (!started && engine.lengthBytes(a) / 4 - pos < 2 * 44100) {
            ASSERT_TRUE(engine.play(b));
            started = true;
            startedAtA = pos;
        }
        const auto left = channel(one.samples, 0, 0, static_cast<std::int64_t>(one.samples.size() / 2));
        if (soundAt < 0) soundAt = firstAbove(left, 0.05);
        // The loop ends when the second title has played to its end, or after 30 s.
        if (started && engine.state(b) == StreamState::Stopped) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(started);
    ASSERT_GE(soundAt, 0) << "no sound reached the sink";
    const auto right = channel(one.samples, 1, 0, static_cast<std::int64_t>(one.samples.size() / 2));
    const auto left = channel(one.samples, 0, 0, static_cast<std::int64_t>(one.samples.size() / 2));
    const std::int64_t secondAt = firstAbove(right, 0.05);
    ASSERT_GE(secondAt, 0) << "the second title was not heard";
    // In the recording, the second title begins where the first stood.
    EXPECT_NEAR(static_cast<double>(secondAt - soundAt), static_cast<double>(startedAtA), 0.25 * 44100);
    // Roughly 6 s minus 2 s, with slack for a 200 ms tick and audio latency, giving 4 s ± 0.45 s.
    EXPECT_NEAR(static_cast<double>(secondAt - soundAt), 4.0 * 44100, 0.45 * 44100) << "about 2 s before the end";
    // Both sound together for the rest of the first title.
    const auto overlapL = std::vector<double>(left.begin() + secondAt + 4410, left.begin() + secondAt + 4410 + 44100);
    const auto overlapR = std::vector<double>(right.begin() + secondAt + 4410, right.begin() + secondAt + 4410 + 44100);
    EXPECT_GT(rms(overlapL), 0.2);
    EXPECT_GT(rms(overlapR), 0.2);
    EXPECT_TRUE(engine.free());
}
