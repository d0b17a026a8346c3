/*
 * Allocates a stream's sample array and per-page ready flags once, and publishes pages so that
 * readers can find how many frames from a given point are ready.
 */
#include "platform/audio/sound_buffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace qb {

namespace {
std::int64_t pagesFor(std::int64_t frames) {
    // Rounds up: 10000 frames need 3 pages of 4096.
    return (frames + SoundBuffer::kPageFrames - 1) / SoundBuffer::kPageFrames;
}
}  // namespace

SoundBuffer::SoundBuffer(std::int64_t frames)
    : frames_(std::max<std::int64_t>(frames, 0)),
      pages_(pagesFor(frames_)),
      // Not value-initialised: a large block comes straight from the system
      // and its pages are touched only as the worker fills them.
      samples_(new std::int16_t[static_cast<std::size_t>(2 * std::max<std::int64_t>(pages_ * kPageFrames, 1))]),
      ready_(new std::atomic<std::uint8_t>[static_cast<std::size_t>(std::max<std::int64_t>(pages_, 1))]()) {}

SoundBuffer::SoundBuffer(Pcm pcm) : SoundBuffer(pcm.frames()) {
    if (frames_ > 0) std::memcpy(samples_.get(), pcm.samples.data(), static_cast<std::size_t>(frames_) * 4);
    for (std::int64_t p = 0; p < pages_; ++p) publish(p);
}

std::int64_t SoundBuffer::pageFrames(std::int64_t page) const {
    // Only the last page can be short: with 10000 frames, page 2 holds 1808.
    return std::min(kPageFrames, frames_ - page * kPageFrames);
}

void SoundBuffer::publish(std::int64_t page) {
    assert(page >= 0 && page < pages_);
    // exchange counts each page once, even if it is published twice, so complete() reaches pages_
    // exactly.
    if (ready_[static_cast<std::size_t>(page)].exchange(1, std::memory_order_release) == 0)
        readyPages_.fetch_add(1, std::memory_order_release);
}

std::int64_t SoundBuffer::readyRun(std::int64_t frame, std::int64_t max) const {
    std::int64_t run = 0;
    while (run < max && frame + run < frames_) {
        const std::int64_t page = (frame + run) / kPageFrames;
        if (!pageReady(page)) break;
        // run jumps to the end of each ready page. From frame 4000, with max 1000 and page 0
        // ready, run becomes 96 and page 1 is checked next.
        run = std::min(max, (page + 1) * kPageFrames - frame);
    }
    return std::min(run, frames_ - frame);
}

}  // namespace qb
