// The engine on SDL2's own devices: the `dummy` driver stands for a machine
// without a sound card (SDL_AUDIODRIVER=dummy in every test run).
#include "platform/audio/audio_engine.h"
#include "platform/audio/sdl_output.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/testing/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace qb;
using namespace qb::audiotest;

namespace {
// Sets an environment variable for one scope.
class EnvOverride {
public:
    // Keeps the variable's earlier value so the destructor can restore it. Passing overwrite 1 to
    // setenv replaces any value that is already set.
    EnvOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~EnvOverride() {
        // An unset variable and one set to the empty string both leave old_ empty, so in either
        // case the variable is removed here.
        if (old_.empty()) unsetenv(name_);
        else setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
};
}  // namespace

TEST(SdlOutput, PlaysInRealTimeOnTheDummyDriver) {
    EnvOverride driver("SDL_AUDIODRIVER", "dummy");
    AudioEngine engine(std::make_unique<SdlOutput>());
    ASSERT_TRUE(engine.init(-1));
    // The half-second sine written here is what the elapsed-time check at the end relies on.
    const std::string p = qb::testing::makeTempDir("sdl") + "/s.wav";
    ASSERT_TRUE(writeWav(p, sine(1000, 0.5, 0.5)));
    const StreamHandle h = engine.createStream(p);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(engine.play(h));
    const auto start = std::chrono::steady_clock::now();
    std::int64_t last = 0;
    bool monotonic = true;
    // Polls every 5 ms until the stream leaves Playing. The 10 second cap ends the test even if
    // the stream never stops.
    while (engine.state(h) == StreamState::Playing &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        const std::int64_t pos = engine.positionBytes(h);
        // Every sampled position must not go back, must be a multiple of 4 bytes, and must not
        // pass the stream's length. A single failing sample keeps monotonic false.
        monotonic = monotonic && pos >= last && pos % 4 == 0 && pos <= engine.lengthBytes(h);
        last = pos;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(monotonic);
    // Playing to the end stops the stream by itself, with its position at the full length.
    EXPECT_EQ(engine.state(h), StreamState::Stopped);
    EXPECT_EQ(engine.positionBytes(h), engine.lengthBytes(h));
    // It took about the half second the sound lasts, not an instant.
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(engine.freeStream(h));
    EXPECT_TRUE(engine.free());
}

TEST(SdlOutput, NoUsableDriverMeansInitFails) {
    // An unknown driver name leaves SdlOutput with nothing to open.
    EnvOverride driver("SDL_AUDIODRIVER", "no-such-driver");
    auto out = std::make_unique<SdlOutput>();
    EXPECT_FALSE(out->available());
    AudioEngine engine(std::move(out));
    // With no usable output the engine lists no devices and refuses both the default (-1) and an
    // explicit device. createStream then returns the null handle 0, even for a valid WAV file.
    EXPECT_EQ(engine.outputDeviceCount(), 0);
    EXPECT_FALSE(engine.init(-1));
    EXPECT_FALSE(engine.init(1));
    const std::string p = qb::testing::makeTempDir("sdl") + "/s.wav";
    ASSERT_TRUE(writeWav(p, sine(1000, 0.5, 0.1)));
    EXPECT_EQ(engine.createStream(p), 0u);
}
