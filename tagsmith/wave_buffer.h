#pragma once
// The sound of the loaded title: one buffer of 158,760,000 bytes (fifteen
// minutes of 16-bit stereo at 44,100 Hz), allocated once and reused, holding
// the "data" chunk of the WAV file read last in that file's own layout, with
// what is needed to write it back: the first 12 bytes of the file and the
// "fmt " chunk.
//
// Integer PCM of 8 to 32 bits in any number of channels and at any rate is
// kept as it is; a sample is seen through `sample`/`setSample` as a signed
// number of the stored width. Everything runs on the user-interface thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/wav_chunks.h"

namespace qb::tagsmith {

class WaveBuffer {
public:
    static constexpr std::size_t kCapacity = 158760000;

    enum class LoadResult {
        Loaded,     // a "data" chunk was read (possibly only its first kCapacity bytes)
        NoSound,    // the file cannot be opened, is no WAV file or has no "data" chunk
        NotPcm,     // the "fmt " chunk names a format other than integer PCM
        BadLayout,  // integer PCM whose layout cannot be: a block size that is not
                    // channels x sample bytes, or more than kMaxChannels channels
    };
    // More channels than any sound card plays.
    static constexpr int kMaxChannels = 32;

    WaveBuffer() : data_(new std::uint8_t[kCapacity]) {}

    // Reads the file's "data" chunk by its size (0 or 0xFFFFFFFF: to the end
    // of the file) with one read; chunks after it are not sound.
    LoadResult load(const std::string& path);
    // Writes the header bytes, the "fmt " chunk and the frames; false when
    // the file cannot be written whole (then it is left empty). Callers check
    // `fits()` first.
    bool save(const std::string& path) const;
    // Forgets the sound (the layout stays).
    void clear() {
        frameCount_ = 0;
        loaded_ = fits_ = complete_ = false;
    }

    bool loaded() const { return loaded_; }
    // The whole "data" chunk fitted into the buffer.
    bool fits() const { return fits_; }
    // The file held every byte of sound its header states, and every frame
    // meant for the buffer was read. A writer that ran out of space leaves a
    // header that states the whole length over less sound.
    bool complete() const { return complete_; }
    std::int64_t frameCount() const { return frameCount_; }
    // Shortens the sound to its first n frames (n <= frameCount()).
    void setFrameCount(std::int64_t n);

    const WavFormat& format() const { return format_; }
    int channels() const { return format_.channels; }
    int rate() const { return format_.rate; }
    int sampleBytes() const { return format_.containerBytes; }
    int frameBytes() const { return format_.containerBytes * format_.channels; }

    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }

    // Sample ch of frame i as a signed number of sampleBytes() * 8 bits
    // (8-bit samples are stored unsigned and come out as -128..127).
    std::int32_t sample(std::int64_t i, int ch) const;
    void setSample(std::int64_t i, int ch, std::int32_t v);

    // Sets a layout and a frame count directly (tests and benchmarks fill
    // the buffer themselves); the header is that of a plain PCM file.
    void setLayout(int channels, int rate, int bits, std::int64_t frames);

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::int64_t frameCount_ = 0;
    bool loaded_ = false;
    bool fits_ = false;
    bool complete_ = false;
    std::array<std::uint8_t, 12> riffHeader_{};
    std::array<std::uint8_t, 40> fmtBody_{};
    std::uint32_t fmtLength_ = 16;  // bytes of fmtBody_ written back: 16, or 40 for an extensible header
    WavFormat format_;
};

}  // namespace qb::tagsmith
