#pragma once
// The decoded sound of one stream, filled page by page while it plays.
//
// A stream's length is known when it is opened; its frames arrive later,
// from the decoding worker (decode_worker.h), in pages of kPageFrames. The
// buffer is allocated whole when the stream opens (not touched, so it costs
// no time then) and each page is published with a flag once it holds its
// frames. Three threads meet here:
// - the decoding worker writes a page's samples, then raises its flag
//   (release), and reads `want` and `cancelled`;
// - the audio thread reads a page only after seeing its flag (acquire), and
//   may store `want` when it finds a page missing;
// - the user-interface thread stores `want` (a seek) and `cancelled` (the
//   stream is freed).
// Nothing here locks, waits or allocates after construction.

#include "platform/audio/pcm.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace qb {

class SoundBuffer {
public:
    static constexpr std::int64_t kPageFrames = 4096;  // about 93 ms

    // A buffer of `frames` frames whose pages arrive later.
    explicit SoundBuffer(std::int64_t frames);
    // A buffer that holds all of pcm at once.
    explicit SoundBuffer(Pcm pcm);

    std::int64_t frames() const { return frames_; }
    std::int64_t pages() const { return pages_; }

    // --- any thread ---
    // How many frames from `frame` on (at most max) are ready to be read.
    std::int64_t readyRun(std::int64_t frame, std::int64_t max) const;
    const std::int16_t* samples() const { return samples_.get(); }
    bool pageReady(std::int64_t page) const {
        return ready_[static_cast<std::size_t>(page)].load(std::memory_order_acquire) != 0;
    }
    bool complete() const { return readyPages_.load(std::memory_order_acquire) == pages_; }

    // The frame the player needs next (a seek target, or where playing found
    // a page missing); the worker decodes from there first. Relaxed: it is a
    // hint, and the page flags carry the data.
    void want(std::int64_t frame) { want_.store(frame, std::memory_order_relaxed); }
    std::int64_t wanted() const { return want_.load(std::memory_order_relaxed); }

    // Where the sound really ends: frames(), or less when the file ended
    // early while it was decoded (the frames after it are silence). The
    // worker lowers it before it publishes the page that found the short end,
    // so whoever sees that page's flag (acquire) sees the end too.
    std::int64_t end() const { return end_.load(std::memory_order_relaxed); }
    void endAt(std::int64_t frame) {
        std::int64_t cur = end_.load(std::memory_order_relaxed);
        while (frame < cur && !end_.compare_exchange_weak(cur, frame, std::memory_order_relaxed)) {}
    }

    // Set when the stream is freed: the worker stops decoding it.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    // --- decoding worker ---
    std::int16_t* pageData(std::int64_t page) { return samples_.get() + 2 * page * kPageFrames; }
    std::int64_t pageFrames(std::int64_t page) const;
    // Publish a page whose samples are written (release: the samples are
    // seen by whoever sees the flag).
    void publish(std::int64_t page);

private:
    const std::int64_t frames_;
    const std::int64_t pages_;
    std::unique_ptr<std::int16_t[]> samples_;
    std::unique_ptr<std::atomic<std::uint8_t>[]> ready_;
    std::atomic<std::int64_t> readyPages_{0};
    std::atomic<std::int64_t> want_{0};
    std::atomic<std::int64_t> end_{frames_};
    std::atomic<bool> cancelled_{false};
};

}  // namespace qb
