#pragma once
// The mix of one output device: every voice added here, summed as floating
// point, times the program's output gain, clipped to 16 bits.
//
// pull() runs on the audio thread (or, in tests, on the virtual clock's
// ticker); everything else on the user-interface thread, except collect(),
// which the decoding worker also calls to let faded voices go (the lock
// below orders the two; the audio thread never takes it). The voice table is a
// fixed array of atomic pointers: adding a voice is one store, and a removed
// voice is deleted only once no pull() that could have seen it is still
// running (an epoch counter that is odd while a pull runs). pull() never
// locks, waits or allocates.

#include "platform/audio/voice.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qb {

class Mixer {
public:
    static constexpr int kMaxVoices = 64;

    Mixer() = default;
    ~Mixer();  // call only when no output pulls any more
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // --- user-interface thread ---
    // Takes the voice; nullptr (and the voice deleted) when the table is full.
    Voice* add(std::unique_ptr<Voice> voice);
    // Takes the voice out of the mix at once (no fade); it is deleted when
    // safe.
    void remove(Voice* voice);
    // Stops the voice; it fades out over Voice::kRampFrames and then leaves
    // the mix (at a later collect()), so a freed stream never clicks.
    void release(Voice* voice);
    // Linear gains per channel, 0..1, ramped like volumes.
    void setOutputGain(float left, float right);
    // Take released voices whose fade is heard out of the mix, and delete
    // removed voices that the audio thread can no longer see. True while
    // some still wait.
    bool collect();
    std::size_t releasingCount() const;
    // Let voices wait for sound still being decoded (set by an output that
    // is no real-time device, so that tests hear every frame in time).
    // Relaxed: a plain switch read once per block.
    void setWaitForSound(bool on) { waitForSound_.store(on, std::memory_order_relaxed); }
    std::size_t retiredCount() const;

    // --- audio thread ---
    // Mix `frames` frames into out (interleaved stereo, 16 bits).
    void pull(std::int16_t* out, int frames);

private:
    void unslot(Voice* voice);  // with lock_ held
    void collectLocked();

    std::array<std::atomic<Voice*>, kMaxVoices> slots_{};
    std::atomic<std::uint64_t> epoch_{0};
    std::atomic<float> gainL_{1.0f}, gainR_{1.0f};
    std::atomic<bool> waitForSound_{false};
    // Guards retired_, releasing_ and the stores into slots_ (user-interface
    // thread and decoding worker).
    mutable std::mutex lock_;
    std::vector<std::pair<std::unique_ptr<Voice>, std::uint64_t>> retired_;
    std::vector<Voice*> releasing_;  // still in their slots, fading out

    // Audio thread only.
    bool pulled_ = false;  // the first pull starts at the set gain, unramped
    float curL_ = 1.0f, curR_ = 1.0f;
    std::array<float, 2 * Voice::kBlockFrames> mix_{};
};

}  // namespace qb
