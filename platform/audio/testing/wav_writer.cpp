/*
 * Builds test signals as interleaved float samples and writes them as integer PCM WAV files with a
 * 44-byte header. It also predicts the 16-bit value a decoder should give for each written sample.
 * quantise is shared by writeWav and expectedS16, so the prediction rounds exactly as the file's
 * data was rounded. readBytes and writeBytes move whole files, so tests can damage headers by
 * hand.
 */
#include "platform/audio/testing/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace qb::audiotest {

namespace {
// Little-endian, low byte first, as RIFF fields are stored.
void put16(std::vector<unsigned char>& b, std::uint32_t v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
void put32(std::vector<unsigned char>& b, std::uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
// Copies the four characters, not the terminating null.
void putId(std::vector<unsigned char>& b, const char (&id)[5]) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(id[k]));
}
std::int32_t quantise(float x, int bits) {
    // full is 2^(bits-1): 128 for 8 bits, 32768 for 16 and 8388608 for 24.
    const double full = std::ldexp(1.0, bits - 1);
    const double v = std::nearbyint(static_cast<double>(x) * full);
    // nearbyint rounds in the current mode (ties to even by default). The clamp then keeps the
    // signed range, so 1.0 at 16 bits rounds to 32768 and is stored as 32767, while -1.0 stays
    // -32768.
    return static_cast<std::int32_t>(std::clamp(v, -full, full - 1));
}
}  // namespace

Signal makeSignal(int rate, int channels, std::int64_t frames, const std::function<float(std::int64_t, int)>& fn) {
    Signal s;
    s.rate = rate;
    s.channels = channels;
    // Interleaved: frame i, channel c is at i*channels + c.
    s.samples.resize(static_cast<std::size_t>(frames * channels));
    for (std::int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) s.samples[static_cast<std::size_t>(i * channels + c)] = fn(i, c);
    return s;
}

Signal sine(double hz, double amp, double seconds, int rate, int channels) {
    // The frame count rounds to nearest: 2.0 s at 44100 Hz gives 88200 frames.
    const auto frames = static_cast<std::int64_t>(std::llround(seconds * rate));
    return makeSignal(rate, channels, frames, [&](std::int64_t i, int) {
        return static_cast<float>(amp * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    });
}

bool writeWav(const std::string& path, const Signal& s, int bits) {
    const int bytes = bits / 8;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(s.samples.size()) * static_cast<std::uint32_t>(bytes);
    std::vector<unsigned char> b;
    b.reserve(44 + dataSize);
    putId(b, "RIFF");
    // The RIFF size is the file size minus 8. That is 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header, plus the data.
    put32(b, 36 + dataSize);
    putId(b, "WAVE");
    putId(b, "fmt ");
    put32(b, 16);
    // Tag 1 is integer PCM; the 16 before it is the size of a fmt chunk with no extension.
    put16(b, 1);
    put16(b, static_cast<std::uint32_t>(s.channels));
    put32(b, static_cast<std::uint32_t>(s.rate));
    // Byte rate, then block align: for 44100 Hz stereo 16-bit these are 176400 and 4.
    put32(b, static_cast<std::uint32_t>(s.rate * s.channels * bytes));
    put16(b, static_cast<std::uint32_t>(s.channels * bytes));
    put16(b, static_cast<std::uint32_t>(bits));
    putId(b, "data");
    put32(b, dataSize);
    for (float x : s.samples) {
        const std::int32_t v = quantise(x, bits);
        if (bits == 8) {
            // 8-bit WAV samples are unsigned with 128 as zero, so -128..127 is shifted to 0..255.
            b.push_back(static_cast<unsigned char>(v + 128));
        } else {
            // Two's-complement bytes, low first: at 24 bits, -1 is written as ff ff ff.
            for (int k = 0; k < bytes; ++k) b.push_back(static_cast<unsigned char>((v >> (8 * k)) & 0xff));
        }
    }
    return writeBytes(path, b);
}

std::int16_t expectedS16(float x, int bits) {
    const std::int32_t v = quantise(x, bits);
    const double full = std::ldexp(1.0, bits - 1);
    // Scales the stored integer to 16-bit full scale. An 8-bit 64 becomes 64/128*32768 = 16384,
    // and a 24-bit value rounds to the nearest 16-bit step.
    const double s = std::nearbyint(v / full * 32768.0);
    return static_cast<std::int16_t>(std::clamp(s, -32768.0, 32767.0));
}

std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // True only when the file opened and every byte was written.
    return static_cast<bool>(out);
}

}  // namespace qb::audiotest
