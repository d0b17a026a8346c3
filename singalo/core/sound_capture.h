#pragma once
// The sound input of the visualisation window: mono, 22,050 samples a
// second, signed 16 bits, from the sound server's default input. Nothing
// is called back: the window polls every 40 ms how many samples arrived and
// takes them.
//
// All calls come from the user-interface thread. The SDL device records on
// SDL's own audio thread into SDL's queue; the queue is SDL's to lock.

#include <cstdint>
#include <memory>

namespace qb::singalo {

inline constexpr int kCaptureRate = 22050;

class WaveInput {
public:
    virtual ~WaveInput() = default;
    // Open the default input (not yet recording). False: it could not be opened.
    virtual bool open() = 0;
    // Start recording into the queue. False: it would not start.
    virtual bool start() = 0;
    // Samples recorded and not yet taken.
    virtual int available() = 0;
    // Take up to n of the oldest samples into out (nullptr: drop them);
    // returns how many were taken.
    virtual int take(std::int16_t* out, int n) = 0;
    // Stop recording and let the device go (also when it was never opened).
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

// The sound server's default input through SDL2's queued capture, with a
// device buffer of 512 samples (23 ms), so that about 1,764 new samples are
// waiting at every second 40 ms tick.
std::unique_ptr<WaveInput> makeSdlWaveInput();

}  // namespace qb::singalo
