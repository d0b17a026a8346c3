#pragma once
// An MPEG audio file opened for decoding piece by piece: its exact length is
// known once it is opened (the frame index is built then, without decoding),
// and decoding can start at any frame, sample-exactly (the same gapless
// handling as decode_mp3.h).
//
// Opened on one thread and then used by one thread at a time.

#include "platform/audio/sound_source.h"

#include <cstdint>
#include <memory>
#include <string>

struct mpg123_handle_struct;

namespace qb {

class Mp3Source : public SoundSource {
public:
    // Takes the descriptor (closed with the source, or at once on failure);
    // nullptr when it holds no MPEG audio.
    static std::unique_ptr<Mp3Source> open(int fd);
    ~Mp3Source() override;
    Mp3Source(const Mp3Source&) = delete;
    Mp3Source& operator=(const Mp3Source&) = delete;

    long rate() const override { return rate_; }
    std::int64_t frames() const override { return frames_; }

    // Decode `count` frames starting at `frame` into out (stereo, 16 bits);
    // the frames the file cannot give (damage, a short end) become silence.
    void read(std::int64_t frame, std::int16_t* out, std::int64_t count) override;

private:
    struct Reader;
    explicit Mp3Source(int fd);
    int fd_;
    std::unique_ptr<Reader> reader_;
    mpg123_handle_struct* h_ = nullptr;
    long rate_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t next_ = 0;  // the frame the decoder gives next
};

}  // namespace qb
