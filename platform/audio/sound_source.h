#pragma once
// A title opened for decoding piece by piece: its exact length is known once
// it is opened, and decoding can start at any frame. The engine's decoding
// worker (decode_worker.h) reads its streams through this.
//
// Opened on one thread and then used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qb {

class SoundSource {
public:
    virtual ~SoundSource() = default;

    // Frames per second, and the length in frames at that rate.
    virtual long rate() const = 0;
    virtual std::int64_t frames() const = 0;

    // Decode `count` stereo frames starting at `frame` into out (16 bits);
    // frames the file cannot give (damage, a short end) become silence.
    virtual void read(std::int64_t frame, std::int16_t* out, std::int64_t count) = 0;
    // The same as floats, full scale at ±1.0 (what a resampler takes).
    virtual void readFloat(std::int64_t frame, float* out, std::int64_t count);
    // The frame at which the file ended early (it got shorter after it was
    // opened, so a read found nothing from there on); -1 while every read
    // gave what it asked for. Asked after a read, on the reading thread.
    virtual std::int64_t shortEnd() const { return -1; }

protected:
    // read() of a source that decodes to floats: readFloat in pieces,
    // rounded and clipped to 16 bits.
    void readAsS16(std::int64_t frame, std::int16_t* out, std::int64_t count);

private:
    std::vector<float> floats_;  // readAsS16's pieces
};

// Opens a title by its content (RIFF WAVE, else MPEG audio), reading the file
// once: a WAV's chunks are walked, an MP3's frame index is built; nothing is
// decoded yet. Another rate than 44,100 Hz comes through a resampler, so the
// source always gives the engine's rate. nullptr when the path is no regular
// file or holds nothing this can play.
std::unique_ptr<SoundSource> openSoundSource(const std::string& path);

}  // namespace qb
