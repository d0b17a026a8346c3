#pragma once
// WAV files for the wave window's tests, written byte for byte: any format
// tag, layout and data size field, chunks after the data, and sparse files of
// many minutes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qb::tagsmith::testing {

struct WavLayout {
    int channels = 2;
    int rate = 44100;
    int bits = 16;
    int tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible PCM
};

// Interleaved integer samples of the layout's width (8-bit as -128..127).
using Samples = std::vector<std::int32_t>;

// fn(frame, channel) gives each sample of `frames` frames.
Samples makeSamples(const WavLayout& l, std::int64_t frames, const std::function<std::int32_t(std::int64_t, int)>& fn);

// The bytes of the samples as stored.
std::vector<unsigned char> sampleBytes(const WavLayout& l, const Samples& s);

// A whole file: "RIFF", "fmt " (16 bytes, 40 for 0xFFFE), optionally a chunk
// before the data, "data" with its size field (by default the real size),
// then `after` as it stands (further chunks).
std::vector<unsigned char> wavFile(const WavLayout& l, const std::vector<unsigned char>& data,
                                   const std::vector<unsigned char>& after = {}, std::int64_t dataSizeField = -1,
                                   const std::vector<unsigned char>& before = {});

// A chunk: identifier, size, body and the pad byte of an odd size.
std::vector<unsigned char> chunk(const char* id, const std::vector<unsigned char>& body);

// A 16-bit stereo 44,100 Hz file of that many frames of silence (zeros),
// written sparse; the path.
std::string sparseWav(const std::string& path, std::int64_t frames);

// What a file written back holds.
struct ReadBack {
    bool ok = false;
    WavLayout layout;
    std::uint32_t riffSize = 0, fmtSize = 0, dataSize = 0;
    std::vector<unsigned char> data;
    std::size_t fileSize = 0;
};
// Reads a file laid out as the wave window writes it: "fmt " at 12, "data" behind it.
ReadBack readBack(const std::string& path);
// The samples of data in the layout.
Samples samplesOf(const WavLayout& l, const std::vector<unsigned char>& data);

}  // namespace qb::tagsmith::testing
