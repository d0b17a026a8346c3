#pragma once
// A source of another rate given at 44,100 Hz through libsamplerate, piece by
// piece from any frame: it has round(frames × 44100 / rate) frames, as the
// whole-file conversion of pcm_builder.h gives.
//
// A read that does not continue the previous one starts the converter afresh
// a little before the place (so its filter is filled with the real sound
// there) on an input frame where input and output frames meet exactly, and
// drops what comes before the place.

#include "platform/audio/sound_source.h"

#include <vector>

namespace qb {

class ResampledSource : public SoundSource {
public:
    // nullptr when the rate cannot be converted.
    static std::unique_ptr<ResampledSource> wrap(std::unique_ptr<SoundSource> in);
    ~ResampledSource() override;
    ResampledSource(const ResampledSource&) = delete;
    ResampledSource& operator=(const ResampledSource&) = delete;

    long rate() const override;
    std::int64_t frames() const override { return frames_; }
    void read(std::int64_t frame, std::int16_t* out, std::int64_t count) override;
    void readFloat(std::int64_t frame, float* out, std::int64_t count) override;
    // The inner source's short end at this rate.
    std::int64_t shortEnd() const override;

private:
    explicit ResampledSource(std::unique_ptr<SoundSource> in);
    static long feed(void* self, float** data);
    void restart(std::int64_t frame);

    std::unique_ptr<SoundSource> in_;
    struct State;
    std::unique_ptr<State> state_;
    double ratio_ = 1.0;
    std::int64_t up_ = 1, down_ = 1;  // ratio_ = up_ / down_, reduced
    std::int64_t frames_ = 0;
    std::int64_t next_ = -1;  // the output frame the converter gives next
    std::int64_t inPos_ = 0;  // the input frame fed next
    std::vector<float> inBuf_, outBuf_;  // fed input, dropped output
};

}  // namespace qb
