// The mixer with a real second thread pulling, as the sound card's thread
// does, while the user-interface side adds, changes and removes voices.
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace qb;

namespace {
// Builds a voice from interleaved stereo PCM where every sample of both channels equals value;
// frames 10 gives 20 samples, so frames counts stereo pairs, not samples.
std::unique_ptr<Voice> constantVoice(std::int16_t value, std::int64_t frames) {
    Pcm pcm;
    pcm.samples.assign(static_cast<std::size_t>(frames) * 2, value);
    return std::make_unique<Voice>(std::move(pcm));
}
}  // namespace

// The table is filled to kMaxVoices without playing anything, so add's refusal (nullptr) depends
// only on occupancy.
TEST(Mixer, ATableFullOfVoicesRefusesTheNextOne) {
    Mixer m;
    for (int i = 0; i < Mixer::kMaxVoices; ++i) ASSERT_NE(m.add(constantVoice(1, 10)), nullptr);
    EXPECT_EQ(m.add(constantVoice(1, 10)), nullptr);
}

TEST(Mixer, RemovedVoicesAreFreedOnlyAfterTheRunningPull) {
    // Run under the address sanitizer this catches a voice deleted while the
    // audio thread still reads it.
    Mixer m;
    // done stops the audio thread, pulls counts finished pulls so the main thread can wait for
    // mixing, and wrong records any out-of-range sample seen on the audio thread.
    std::atomic<bool> done{false};
    std::atomic<long> pulls{0};
    std::atomic<bool> wrong{false};
    // Stands in for the sound card's thread: pulls 512-frame blocks as fast as it can while the
    // main thread adds and removes voices.
    std::thread audio([&] {
        std::int16_t buf[2 * 512];
        while (!done.load()) {
            m.pull(buf, 512);
            for (std::int16_t s : buf)
                if (s < 0 || s > 300) wrong.store(true);  // at most three voices of 100
            pulls.fetch_add(1);
        }
    });
    for (int round = 0; round < 400; ++round) {
        Voice* a = m.add(constantVoice(100, 100000));
        Voice* b = m.add(constantVoice(100, 100000));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        a->setState(StreamState::Playing);
        b->setState(StreamState::Playing);
        a->addBand({1000, 18, 0});
        a->setVolume(0.5f);
        // Waits for two more completed pulls so that at least one whole pull has started after
        // both voices were added and has mixed them before they are removed.
        const long seen = pulls.load();
        while (pulls.load() < seen + 2) std::this_thread::yield();
        m.remove(a);
        // b is still in the mix here, so seeking it races with the running pull before its
        // removal.
        b->seek(5);
        m.remove(b);
    }
    done.store(true);
    audio.join();
    // Runs only after join, when no pull can be in progress; a retired count of zero shows collect
    // then frees everything removed during the rounds.
    m.collect();
    EXPECT_EQ(m.retiredCount(), 0u);
    EXPECT_FALSE(wrong.load());
}

TEST(Mixer, SilenceWithoutVoicesAndUnityGainIsBitExact) {
    Mixer m;
    std::int16_t out[2 * 1000];
    m.pull(out, 1000);
    for (std::int16_t s : out) ASSERT_EQ(s, 0);
    Pcm pcm;
    for (int i = 0; i < 2000; ++i) pcm.samples.push_back(static_cast<std::int16_t>(i * 37 - 32768));
    Voice* v = m.add(std::make_unique<Voice>(pcm));
    v->setState(StreamState::Playing);
    m.pull(out, 1000);
    // Skips the first kRampFrames frames (twice as many interleaved samples), where the start ramp
    // scales the sound; after it unity gain must reproduce the source samples exactly.
    for (int i = 2 * Voice::kRampFrames; i < 2000; ++i)
        ASSERT_EQ(out[i], pcm.samples[static_cast<std::size_t>(i)]) << i;
}

TEST(Mixer, AVoiceWhosePageIsNotDecodedHoldsItsPlaceAndThenPlaysOnFromIt) {
    // Real-time output: a page still missing is silence, and the position
    // waits for it instead of skipping sound.
    Mixer m;
    // Three pages, each filled with 1000 times its index plus one, so page 0 holds 1000, page 1
    // holds 2000 and page 2 holds 3000, and a heard value names its page.
    auto sound = std::make_shared<SoundBuffer>(3 * SoundBuffer::kPageFrames);
    for (std::int64_t p = 0; p < sound->pages(); ++p) {
        std::int16_t* d = sound->pageData(p);
        for (std::int64_t i = 0; i < 2 * sound->pageFrames(p); ++i) d[i] = static_cast<std::int16_t>(1000 * (p + 1));
    }
    Voice* v = m.add(std::make_unique<Voice>(sound));
    // kPageFrames + 100 lies in page 1, which is not yet published, so the first pull finds no
    // data.
    v->seek(SoundBuffer::kPageFrames + 100);
    v->setState(StreamState::Playing);
    std::vector<std::int16_t> out(2 * 512);
    m.pull(out.data(), 512);
    EXPECT_EQ(v->position(), SoundBuffer::kPageFrames + 100);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
    EXPECT_EQ(sound->wanted(), SoundBuffer::kPageFrames + 100) << "the worker is told where playing stands";
    // Only page 1 becomes available; the second pull starts at kPageFrames + 100 and its 512
    // frames stay inside that page, so the last left sample is 2000.
    sound->publish(1);
    m.pull(out.data(), 512);
    EXPECT_EQ(v->position(), SoundBuffer::kPageFrames + 100 + 512);
    EXPECT_EQ(out[2 * 511], 2000) << "page 2's sound, after the start ramp";
}

TEST(Mixer, AReleasedVoiceFadesOutBeforeItLeavesTheMix) {
    Mixer m;
    Voice* v = m.add(constantVoice(10000, 100000));
    v->setState(StreamState::Playing);
    std::int16_t out[2 * 1000];
    m.pull(out, 1000);
    ASSERT_EQ(out[2 * 999], 10000);
    // The voice has been heard, so release keeps it in the releasing list until a pull has mixed
    // its fade-out.
    m.release(v);
    EXPECT_EQ(m.releasingCount(), 1u) << "kept until its fade is heard";
    m.pull(out, 1000);
    // Down step by step over the ramp, then silence.
    EXPECT_GT(out[0], 9000);
    for (int i = 1; i < Voice::kRampFrames; ++i) ASSERT_LE(out[2 * i], out[2 * (i - 1)]) << i;
    // Ten frames before the ramp ends the level must already be below a tenth of the starting
    // 10000.
    EXPECT_LT(out[2 * (Voice::kRampFrames - 10)], 1000);
    for (int i = Voice::kRampFrames; i < 1000; ++i) ASSERT_EQ(out[2 * i], 0) << i;
    m.collect();
    EXPECT_EQ(m.releasingCount(), 0u);
    EXPECT_EQ(m.retiredCount(), 0u) << "no pull runs: deleted at once";

    // A voice never heard goes at once.
    Voice* quiet = m.add(constantVoice(10000, 100000));
    // This voice was never set playing or pulled, so no fade is owed and release drops it at once.
    m.release(quiet);
    EXPECT_EQ(m.releasingCount(), 0u);
}
