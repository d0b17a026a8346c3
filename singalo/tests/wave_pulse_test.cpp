// The visualisation on a real sound server: a private PulseAudio server
// with a null sink whose monitor is the default input; a second process
// plays a 441 Hz tone into the sink, and Singalo in "Oszi 3" draws it. The
// period read back from the picture is the tone's (50 samples at
// 22,050 Hz, 100 columns), within 5 %.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/testing/pulse_server.h"
#include "platform/desktop/desktop_services.h"
#include "platform/media/mpv_player.h"
#include "platform/testing/event_spin.h"
#include "platform/testing/temp_home.h"
#include "singalo/singalo_program.h"

namespace qb::singalo {
namespace {

using Clock = std::chrono::steady_clock;

using qb::testing::spin;

// The mean distance in samples between the rising crossings of the trace
// (the bar height of each column pair, above or below the centre row); 0
// when there are fewer than two.
double tracePeriod(const WavePicture& p) {
    const int cy = p.cy();
    std::vector<int> heights;
    for (int c = 0; c < p.width(); c += 2) {
        int h = 0;
        for (int r = cy; r < p.height() && p.at(r, c) != 0; ++r) h = r - cy;
        if (h == 0)
            for (int r = cy; r >= 0 && p.at(r, c) != 0; --r) h = r - cy;
        heights.push_back(h);
    }
    std::vector<int> rising;
    for (std::size_t j = 1; j < heights.size(); ++j)
        if (heights[j - 1] < 0 && heights[j] >= 0) rising.push_back(static_cast<int>(j));
    if (rising.size() < 2) return 0;
    return static_cast<double>(rising.back() - rising.front()) / static_cast<double>(rising.size() - 1);
}

TEST(SingaloWavePulse, Oszi3DrawsATonePlayedIntoTheMonitoredSink) {
    if (!audiotest::havePulse()) GTEST_SKIP() << "pulseaudio and parec are not installed";
    const std::string dir = qb::testing::makeTempDir("sw");
    audiotest::PulseServer pulse(dir, {{"qb_wave", "QbWave"}});
    ASSERT_TRUE(pulse.up()) << "the sound server did not come up";
    for (const QString& k : pulse.env().keys())
        if (k.startsWith("PULSE_")) setenv(k.toUtf8().constData(), pulse.env().value(k).toUtf8().constData(), 1);
    // The sink's monitor as the default input (what "Pegel" lets the user
    // choose), and SDL on the sound server.
    setenv("PULSE_SOURCE", "qb_wave.monitor", 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);

    const std::string tone = dir + "/tone.wav";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                            "'aevalsrc=0.8*sin(441*2*PI*t):s=44100:d=20' '" + tone + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    QProcess player;
    player.setProcessEnvironment(pulse.env());
    player.start("paplay", {"--device=qb_wave", QString::fromStdString(tone)});
    ASSERT_TRUE(player.waitForStarted(5000));

    DesktopServices desktop;
    MpvOptions options;
    options.videoOutput = "null";
    options.audioOutput = "null";
    MpvPlayer media(options);
    SingaloProgram program(desktop.services, media, [] { return ScreenList{}; });
    program.start();
    TWplForm& f = *program.WplForm;
    spin(500);
    f.Oszi3Item.click();
    ASSERT_TRUE(program.WellenForm->capturing()) << "the input did not open";
    // The sound server takes a moment to deliver the first samples; from
    // the first trace on, every later look shows the tone's period.
    const auto until = Clock::now() + std::chrono::seconds(8);
    while (tracePeriod(program.WellenForm->picture()) == 0 && Clock::now() < until) spin(50);
    ASSERT_GT(tracePeriod(program.WellenForm->picture()), 0) << "no trace within 8 s";
    for (int i = 0; i < 8; ++i) {
        spin(250);
        EXPECT_NEAR(tracePeriod(program.WellenForm->picture()), 50.0, 2.5) << "look " << i;
    }
    f.StopBitBtn.click();
    EXPECT_FALSE(program.WellenForm->capturing());
    player.kill();
    player.waitForFinished(2000);
}

}  // namespace
}  // namespace qb::singalo
