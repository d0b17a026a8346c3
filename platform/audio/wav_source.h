#pragma once
// A RIFF WAVE file opened for reading piece by piece (see decode_wav.h for
// the formats and the trust placed in chunk sizes). Samples are read from the
// file where they are asked for; nothing is held in memory but the header.

#include "platform/audio/sound_source.h"
#include "platform/audio/wav_chunks.h"

#include <cstdio>
#include <vector>

namespace qb {

class WavSource : public SoundSource {
public:
    // Takes the open file (closed with the source, or at once on failure);
    // nullptr when it is no WAVE file this reader knows or holds no whole
    // frame.
    static std::unique_ptr<WavSource> open(std::FILE* file);
    ~WavSource() override;
    WavSource(const WavSource&) = delete;
    WavSource& operator=(const WavSource&) = delete;

    long rate() const override { return format_.rate; }
    std::int64_t frames() const override { return frames_; }
    void read(std::int64_t frame, std::int16_t* out, std::int64_t count) override;
    void readFloat(std::int64_t frame, float* out, std::int64_t count) override;
    std::int64_t shortEnd() const override { return shortEnd_; }

private:
    explicit WavSource(std::FILE* file) : file_(file) {}
    std::FILE* file_;
    WavFormat format_;
    std::int64_t dataStart_ = 0;
    std::int64_t frames_ = 0;
    int frameBytes_ = 0;
    std::int64_t shortEnd_ = -1;  // the first frame a read did not find, -1: none yet
    std::vector<unsigned char> raw_;
};

}  // namespace qb
