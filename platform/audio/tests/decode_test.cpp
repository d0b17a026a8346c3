// Reading WAV files: sample formats, other rates, and files that lie.
#include "platform/audio/decode_file.h"
#include "platform/audio/sound_buffer.h"
#include "platform/audio/sound_source.h"
#include "platform/audio/voice.h"
#include "platform/audio/testing/signal.h"
#include "platform/audio/testing/wav_writer.h"
#include "platform/testing/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>

using namespace qb;
using namespace qb::audiotest;

namespace {

// A signal whose channels differ and that reaches both ends of the range.
Signal testSignal(int rate, int channels, std::int64_t frames) {
    // Channel c advances 0.01 + 0.02c radians per frame, so the channels differ. Frames that are
    // multiples of 97 are scaled by 1.0 instead of 0.7.
    return makeSignal(rate, channels, frames, [](std::int64_t i, int c) {
        const double t = static_cast<double>(i);
        return static_cast<float>(std::sin(t * (0.01 + 0.02 * c)) * (i % 97 == 0 ? 1.0 : 0.7));
    });
}

std::vector<double> leftOf(const Pcm& p, std::int64_t from, std::int64_t count) {
    return channel(p.samples, 0, from, count);
}

// Overwrites a little-endian 32-bit field in place; b must have four bytes from at onwards.
void putLe32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<unsigned char>(v >> (8 * k));
}

}  // namespace

TEST(WavDecode, EveryIntegerFormatGivesTheSamplesWritten) {
    const std::string dir = qb::testing::makeTempDir("wav");
    for (int bits : {8, 16, 24}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE("bits " + std::to_string(bits) + " channels " + std::to_string(channels));
            const Signal s = testSignal(44100, channels, 5000);
            const std::string p = dir + "/f" + std::to_string(bits) + "_" + std::to_string(channels) + ".wav";
            ASSERT_TRUE(writeWav(p, s, bits));
            Pcm pcm;
            ASSERT_TRUE(decodeFile(p, pcm));
            ASSERT_EQ(pcm.frames(), 5000);
            int wrong = 0;
            for (std::int64_t i = 0; i < 5000; ++i) {
                for (int c = 0; c < 2; ++c) {
                    // A mono file is expected on both output channels, so source channel 0 is
                    // compared with left and with right.
                    const float src = s.samples[static_cast<std::size_t>(i * channels + (channels == 2 ? c : 0))];
                    // The comparison is exact, because expectedS16 repeats the writer's
                    // quantisation before converting to 16 bits.
                    wrong += pcm.samples[static_cast<std::size_t>(2 * i + c)] != expectedS16(src, bits);
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(WavDecode, OtherRatesKeepLengthPitchLevelAndTiming) {
    const std::string dir = qb::testing::makeTempDir("rate");
    for (int rate : {22050, 32000, 48000}) {
        SCOPED_TRACE("rate " + std::to_string(rate));
        // One second of a 1 kHz sine at half scale with a click at 0.5 s.
        const std::int64_t frames = rate;
        Signal s = makeSignal(rate, 2, frames, [rate](std::int64_t i, int) {
            return static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(i) / rate));
        });
        const std::string p = dir + "/r" + std::to_string(rate) + ".wav";
        ASSERT_TRUE(writeWav(p, s));
        Pcm pcm;
        ASSERT_TRUE(decodeFile(p, pcm));
        EXPECT_EQ(pcm.frames(), 44100);
        // Frames 4410..39689 leave out the first and last 0.1 s.
        const auto mid = leftOf(pcm, 4410, 35280);
        EXPECT_NEAR(zeroCrossingHz(mid), 1000.0, 0.5);
        // A sine of amplitude 0.5 has RMS 0.5/√2, and the decoded level must match within 0.1 dB.
        EXPECT_NEAR(dB(rms(mid) / (0.5 / std::sqrt(2.0))), 0.0, 0.1);

        // Timing: a burst that starts at 0.5 s starts there after conversion too.
        Signal quiet = makeSignal(rate, 2, frames, [rate](std::int64_t i, int) {
            // A burst of 0.8 lasting rate/100 frames (10 ms) from frame rate/2; at 48000 Hz that
            // is frames 24000..24479.
            return i >= rate / 2 && i < rate / 2 + rate / 100 ? 0.8f : 0.0f;
        });
        ASSERT_TRUE(writeWav(p, quiet));
        ASSERT_TRUE(decodeFile(p, pcm));
        // The window starts 200 frames before 22050, the 0.5 s mark at 44100 Hz. A burst still in
        // place crosses 0.4 at index 200, within 2.
        const auto around = leftOf(pcm, 22050 - 200, 400);
        EXPECT_NEAR(static_cast<double>(firstAbove(around, 0.4)), 200.0, 2.0);
    }
}

TEST(WavDecode, LyingAndDamagedFilesGiveTheFramesReallyThereOrNothing) {
    const std::string dir = qb::testing::makeTempDir("lie");
    const Signal s = testSignal(44100, 2, 1000);
    const std::string good = dir + "/good.wav";
    ASSERT_TRUE(writeWav(good, s));
    // Field offsets used below: 4 is the RIFF size, 16 the fmt size, 20 the format tag, 22 the
    // channels, 24 the rate and 40 the data size.
    const auto bytes = readBytes(good);  // 44-byte header, 4000 bytes of data
    Pcm reference;
    ASSERT_TRUE(decodeFile(good, reference));

    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        std::int64_t frames;  // expected; 0 = no stream
    };
    const std::vector<Case> cases = {
        {"data size larger than the file", [](auto& b) { putLe32(b, 40, 4000000); }, 1000},
        {"data size left open (0xFFFFFFFF)", [](auto& b) { putLe32(b, 40, 0xFFFFFFFFu); }, 1000},
        {"data size zero (writer never finished)", [](auto& b) { putLe32(b, 40, 0); }, 1000},
        {"data size smaller than the data", [](auto& b) { putLe32(b, 40, 400); }, 100},
        {"RIFF size wrong", [](auto& b) { putLe32(b, 4, 12); }, 1000},
        {"cut inside a frame", [](auto& b) { b.resize(44 + 2001); }, 500},
        {"header only", [](auto& b) { b.resize(44); }, 0},
        {"fmt size beyond the file", [](auto& b) { putLe32(b, 16, 0x7FFFFFF0u); }, 0},
        {"fmt chunk too small", [](auto& b) { putLe32(b, 16, 8); }, 0},
        {"no channels",
         [](auto& b) {
             b[22] = 0;
             b[23] = 0;
         },
         0},
        {"rate zero", [](auto& b) { putLe32(b, 24, 0); }, 0},
        {"compressed format tag", [](auto& b) { b[20] = 2; }, 0},
        {"cut inside the header", [](auto& b) { b.resize(30); }, 0},
        {"zero bytes", [](auto& b) { b.clear(); }, 0},
        {"an odd-sized chunk before fmt",
         [](auto& b) {
             // A 3-byte chunk takes a pad byte to an even size. The 0 after abc is that pad, so
             // the reader must step 12 bytes to reach fmt. The RIFF size is left as it was.
             const std::vector<unsigned char> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
             b.insert(b.begin() + 12, list.begin(), list.end());
         },
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = bytes;
        c.damage(b);
        const std::string p = dir + "/bad.wav";
        ASSERT_TRUE(writeBytes(p, b));
        Pcm pcm;
        // decodeFile must succeed exactly when frames are expected.
        EXPECT_EQ(decodeFile(p, pcm), c.frames > 0);
        ASSERT_EQ(pcm.frames(), c.frames);
        // Each frame kept must equal the undamaged file's frame, so no damage may shift or alter
        // the data that is there.
        for (std::int64_t i = 0; i < c.frames * 2; ++i) {
            ASSERT_EQ(pcm.samples[static_cast<std::size_t>(i)], reference.samples[static_cast<std::size_t>(i)]) << i;
        }
    }
}

TEST(WavDecode, RandomBytesAndMissingFilesAreNoSound) {
    const std::string dir = qb::testing::makeTempDir("rnd");
    // A fixed seed gives the same junk on every run.
    std::mt19937 rng(7);
    std::vector<unsigned char> junk(200000);
    for (auto& x : junk) x = static_cast<unsigned char>(rng());
    Pcm pcm;
    // The same bytes are tried under a .wav and a .mp3 name.
    for (const char* name : {"/junk.wav", "/junk.mp3"}) {
        ASSERT_TRUE(writeBytes(dir + name, junk));
        EXPECT_FALSE(decodeFile(dir + name, pcm)) << name;
        EXPECT_EQ(pcm.frames(), 0);
    }
    // RIFF WAVE magic followed by junk.
    std::vector<unsigned char> riff(junk.begin(), junk.begin() + 5000);
    // The literal's first 12 characters are RIFF, four zero size bytes and WAVE; copying only 12
    // leaves out its terminating null.
    const char magic[] = "RIFF\0\0\0\0WAVE";
    std::copy(magic, magic + 12, riff.begin());
    ASSERT_TRUE(writeBytes(dir + "/riffjunk.wav", riff));
    EXPECT_FALSE(decodeFile(dir + "/riffjunk.wav", pcm));
    EXPECT_FALSE(decodeFile(dir + "/does-not-exist.wav", pcm));
    // A folder is no regular file, so it must fail as well.
    EXPECT_FALSE(decodeFile(dir, pcm));  // a folder
}

// A WAV cut short after it was opened (a file rewritten or a drive pulled
// while its title waits to play): the frames that are gone are silence and
// the source says where the file ended, also through the rate converter.
TEST(WavDecode, AFileThatGotShorterAfterOpeningSaysWhereItEnded) {
    const std::string dir = qb::testing::makeTempDir("short");
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE("rate " + std::to_string(rate));
        const std::string p = dir + "/t" + std::to_string(rate) + ".wav";
        ASSERT_TRUE(writeWav(p, testSignal(rate, 2, 4 * rate)));
        std::unique_ptr<SoundSource> src = openSoundSource(p);
        ASSERT_TRUE(src);
        const std::int64_t frames = src->frames();
        EXPECT_EQ(src->shortEnd(), -1);
        // One and a half seconds are left (the header of 44 bytes stays).
        std::filesystem::resize_file(p, 44 + static_cast<std::uintmax_t>(rate) * 3 * 2);
        std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames));
        // Reads in pieces of 4096 frames across the whole length reported when the file was
        // opened.
        for (std::int64_t at = 0; at < frames; at += 4096)
            src->read(at, out.data() + 2 * at, std::min<std::int64_t>(4096, frames - at));
        // The end is counted at the engine's rate: 1.5 s at 44100 Hz is 66150 frames, whatever the
        // file's rate.
        const std::int64_t end = 44100 * 3 / 2;
        // Exact at 44100 Hz; through the resampler of the 48000 Hz file it may be off by 2 frames.
        EXPECT_NEAR(static_cast<double>(src->shortEnd()), static_cast<double>(end), rate == 44100 ? 0 : 2);
        EXPECT_GT(rms(channel(out, 0, end - 4410, 4400)), 0.3) << "the sound up to there";
        // From 0.1 s past the end to the last frame, the output must be exactly zero.
        EXPECT_EQ(rms(channel(out, 0, end + 4410, frames - end - 4410)), 0.0) << "silence after it";
    }
}

// The decoding worker lowers the end of the sound where the file ended
// early; the voice ends there, as at the end of its file.
TEST(WavDecode, AVoiceEndsWhereItsSoundEndedEarly) {
    const std::int64_t frames = 8 * SoundBuffer::kPageFrames;
    auto sound = std::make_shared<SoundBuffer>(frames);
    for (std::int64_t p = 0; p < sound->pages(); ++p) {
        std::fill(sound->pageData(p), sound->pageData(p) + 2 * sound->pageFrames(p), std::int16_t{8000});
        // While page 2 is filled, the end is lowered to 100 frames into it. The later pages are
        // still filled and published.
        if (p == 2) sound->endAt(2 * SoundBuffer::kPageFrames + 100);
        sound->publish(p);
    }
    Voice v(sound);
    v.setState(StreamState::Playing);
    std::vector<float> mix(2 * Voice::kBlockFrames);
    // Renders at most 200 blocks and stops as soon as the voice leaves Playing.
    for (int block = 0; block < 200 && v.state() == StreamState::Playing; ++block) v.render(mix.data(), Voice::kBlockFrames);
    EXPECT_EQ(v.state(), StreamState::Stopped);
    // The voice stops exactly on the lowered end, not at the end of the buffer.
    EXPECT_EQ(v.position(), 2 * SoundBuffer::kPageFrames + 100);
}
