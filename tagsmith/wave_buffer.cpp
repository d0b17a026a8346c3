/*
 * Keeps one WAV file's sound in a fixed buffer of kCapacity bytes. load finds the chunks, keeps
 * the first 12 bytes and the "fmt " body, and reads as many whole frames as fit with one fread; it
 * records whether all fitted and all arrived. save writes those header bytes back with fresh
 * sizes, followed by the frames. sample and setSample convert between the stored little-endian
 * bytes and signed values, and setLayout builds a plain PCM header for a buffer its caller fills.
 */
#include "tagsmith/wave_buffer.h"

#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/regular_file.h"

namespace qb::tagsmith {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// What this buffer can hold and write back: integer PCM of samples of 1 to
// 4 bytes.
bool usable(const WavFormat& f) { return f.integerPcm() && f.rate >= 1 && f.bits >= 1 && f.bits <= 32; }

// A layout that can be: frames of whole samples, a channel count a sound
// card has (the levels keep a table per channel).
bool possibleLayout(const WavFormat& f) {
    // Example: 16-bit stereo has containerBytes 2, so blockAlign must be 4.
    return f.channels >= 1 && f.channels <= WaveBuffer::kMaxChannels && f.blockAlign == f.containerBytes * f.channels;
}

// Writes n bytes at offset; false on a write error.
bool writeAll(int fd, const std::uint8_t* p, std::uint64_t n, std::uint64_t offset) {
    // pwrite may write fewer bytes than asked, so the pointer, count and offset advance by what
    // was written. EINTR retries, and a zero return counts as failure.
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(offset));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::uint64_t>(w);
        offset += static_cast<std::uint64_t>(w);
    }
    return true;
}

}  // namespace

WaveBuffer::LoadResult WaveBuffer::load(const std::string& path) {
    // Cleared first, so any failing return below leaves loaded() false and frameCount() 0.
    clear();
    File file(openRegularFileStream(path));
    if (!file) return LoadResult::NoSound;
    std::FILE* f = file.get();
    if (fseeko(f, 0, SEEK_END) != 0) return LoadResult::NoSound;
    const std::int64_t fileSize = ftello(f);
    if (fileSize < 12 || fseeko(f, 0, SEEK_SET) != 0) return LoadResult::NoSound;
    std::array<std::uint8_t, 12> head{};
    if (std::fread(head.data(), 1, head.size(), f) != head.size() || !looksLikeWav(head.data(), head.size()))
        return LoadResult::NoSound;
    WavChunks chunks;
    if (!findWavChunks(f, fileSize, chunks) || !chunks.haveData || !chunks.haveFmt) return LoadResult::NoSound;
    WavFormat fmt;
    if (!parseWavFormat(chunks.fmtBytes.data(), chunks.fmtSize, fmt)) return LoadResult::NoSound;
    if (!usable(fmt)) return LoadResult::NotPcm;
    if (!possibleLayout(fmt)) return LoadResult::BadLayout;

    const std::int64_t frameSize = fmt.containerBytes * fmt.channels;
    // Both sizes are rounded down to whole frames: with 11 channels of 16 bits a frame is 22 bytes
    // and the capacity 158759986 bytes, and a chunk of 1001 bytes gives want 990.
    const std::int64_t capacity = static_cast<std::int64_t>(kCapacity) / frameSize * frameSize;
    const std::int64_t want = std::min(chunks.dataBytes / frameSize * frameSize, capacity);
    if (fseeko(f, static_cast<off_t>(chunks.dataStart), SEEK_SET) != 0) return LoadResult::NoSound;
    // got can be less than want when the file ends before its header says.
    const std::size_t got = want > 0 ? std::fread(data_.get(), 1, static_cast<std::size_t>(want), f) : 0;

    riffHeader_ = head;
    format_ = fmt;
    // Only the 16 or 40 known header bytes are kept; a plain header gets the frame size written
    // into its block-align field.
    fmtLength_ = fmt.extensible ? 40 : 16;
    std::memcpy(fmtBody_.data(), chunks.fmtBytes.data(), fmtLength_);
    if (!fmt.extensible) put16(fmtBody_.data() + 12, static_cast<std::uint32_t>(frameSize));
    frameCount_ = static_cast<std::int64_t>(got) / frameSize;
    loaded_ = true;
    // Strict comparison: a chunk of exactly kCapacity bytes counts as not fitting.
    fits_ = chunks.dataBytes < static_cast<std::int64_t>(kCapacity);
    // Also needs chunks.dataWhole(); a short read alone makes this false.
    complete_ = chunks.dataWhole() && static_cast<std::int64_t>(got) == want;
    return LoadResult::Loaded;
}

bool WaveBuffer::save(const std::string& path) const {
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(frameCount_) * static_cast<std::uint64_t>(frameBytes());
    assert(dataBytes <= kCapacity);
    // RIFF chunks end on an even byte, so an odd data size gets one zero pad byte.
    const std::uint32_t pad = dataBytes & 1;
    std::uint8_t head[12 + 8 + 40 + 8];
    std::memcpy(head, riffHeader_.data(), 12);
    // The RIFF size counts everything after its own 8 bytes: with a 16-byte fmt and 1000 data
    // bytes it is 4 + 8 + 16 + 8 + 1000 = 1036, for a 1044-byte file.
    put32(head + 4, static_cast<std::uint32_t>(4 + 8 + fmtLength_ + 8 + dataBytes + pad));
    std::memcpy(head + 12, "fmt ", 4);
    put32(head + 16, fmtLength_);
    std::memcpy(head + 20, fmtBody_.data(), fmtLength_);
    std::uint8_t* d = head + 20 + fmtLength_;
    std::memcpy(d, "data", 4);
    put32(d + 4, static_cast<std::uint32_t>(dataBytes));
    const std::size_t headLength = 20 + fmtLength_ + 8;

    // Written over the old content and cut to length afterwards: a file
    // written again and again ("Preview.wav", "Temp.wav") keeps its pages.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (!fd) return false;
    const std::uint8_t zero = 0;
    const std::uint64_t total = headLength + dataBytes + pad;
    // Header, frames, pad, then truncation to the new total; && stops at the first failure.
    const bool ok = writeAll(fd.get(), head, headLength, 0) && writeAll(fd.get(), data_.get(), dataBytes, headLength) &&
                    (!pad || writeAll(fd.get(), &zero, 1, headLength + dataBytes)) &&
                    ::ftruncate(fd.get(), static_cast<off_t>(total)) == 0;
    // A write that failed half-way (a full disk) leaves no mix of old and new sound.
    if (!ok && ::ftruncate(fd.get(), 0) != 0) return false;
    return ok;
}

// Only shortens: the bytes past the new count stay in the buffer but are no longer read or saved.
void WaveBuffer::setFrameCount(std::int64_t n) {
    assert(n >= 0 && n <= frameCount_);
    frameCount_ = n;
}

std::int32_t WaveBuffer::sample(std::int64_t i, int ch) const {
    assert(i >= 0 && i < frameCount_ && ch >= 0 && ch < channels());
    const std::uint8_t* p = data_.get() + i * frameBytes() + ch * sampleBytes();
    switch (sampleBytes()) {
        // 8-bit samples are unsigned: stored 0 gives -128, 255 gives 127.
        case 1: return static_cast<std::int32_t>(p[0]) - 128;
        case 2: return static_cast<std::int16_t>(p[0] | (p[1] << 8));
        case 3:
            // The three bytes go into the top of a 32-bit word, and the shift right by 8 carries
            // the sign down: bytes 00 00 80 give -8388608.
            return static_cast<std::int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<std::uint32_t>(p[2]) << 24)) >>
                   8;
        default:
            return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                             (static_cast<std::uint32_t>(p[3]) << 24));
    }
}

void WaveBuffer::setSample(std::int64_t i, int ch, std::int32_t v) {
    assert(i >= 0 && i < frameCount_ && ch >= 0 && ch < channels());
    std::uint8_t* p = data_.get() + i * frameBytes() + ch * sampleBytes();
    // 8-bit values are shifted back to unsigned; other widths keep the low sampleBytes() bytes of
    // the two's-complement value, so -1 at 16 bits is stored FF FF.
    const auto u = static_cast<std::uint32_t>(sampleBytes() == 1 ? v + 128 : v);
    for (int b = 0; b < sampleBytes(); ++b) p[b] = static_cast<std::uint8_t>(u >> (8 * b));
}

void WaveBuffer::setLayout(int channels, int rate, int bits, std::int64_t frames) {
    format_ = WavFormat{};
    format_.tag = WavFormat::kPcm;
    format_.channels = channels;
    format_.rate = rate;
    format_.bits = bits;
    format_.containerBytes = (bits + 7) / 8;
    format_.blockAlign = format_.containerBytes * channels;
    assert(frames >= 0 && static_cast<std::size_t>(frames * frameBytes()) <= kCapacity);
    std::memcpy(riffHeader_.data(), "RIFF\0\0\0\0WAVE", 12);
    fmtLength_ = 16;
    std::uint8_t* p = fmtBody_.data();
    put16(p, WavFormat::kPcm);
    put16(p + 2, static_cast<std::uint32_t>(channels));
    put32(p + 4, static_cast<std::uint32_t>(rate));
    put32(p + 8, static_cast<std::uint32_t>(rate * format_.blockAlign));
    put16(p + 12, static_cast<std::uint32_t>(format_.blockAlign));
    put16(p + 14, static_cast<std::uint32_t>(bits));
    frameCount_ = frames;
    loaded_ = true;
    fits_ = complete_ = true;
}

}  // namespace qb::tagsmith
