/*
 * Builds RIFF WAVE files byte by byte for tests, and parses files that were written back. put and
 * get move little-endian integers of n bytes. makeSamples fills interleaved samples from a
 * callback, and sampleBytes packs them at the layout's width. chunk and wavFile wrap those bytes
 * in a file whose data size field and neighbouring chunks the caller chooses. sparseWav writes
 * only a header and grows the file with zeros; readBack expects "fmt " at offset 12 with "data"
 * directly behind it, and samplesOf turns the data back into signed samples.
 */
#include "tagsmith/tests/wave_files.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/audio/testing/wav_writer.h"

namespace qb::tagsmith::testing {

namespace {
using Bytes = std::vector<unsigned char>;

// Low byte first: v = 0x1234 with n = 2 gives 0x34 then 0x12, and any bits above 8n are dropped.
void put(Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
std::uint32_t get(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    // No sign extension happens here; samplesOf adds it for each width.
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}
// Whole bytes per sample, rounded up: 16 bits give 2 and 24 bits give 3.
int bytesOf(const WavLayout& l) { return (l.bits + 7) / 8; }
}  // namespace

Samples makeSamples(const WavLayout& l, std::int64_t frames, const std::function<std::int32_t(std::int64_t, int)>& fn) {
    Samples s;
    s.reserve(static_cast<std::size_t>(frames * l.channels));
    for (std::int64_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < l.channels; ++ch) s.push_back(fn(i, ch));
    return s;
}

Bytes sampleBytes(const WavLayout& l, const Samples& s) {
    Bytes b;
    const int n = bytesOf(l);
    b.reserve(s.size() * static_cast<std::size_t>(n));
    // 8-bit WAV data is unsigned with 128 as silence, so -128..127 maps to 0..255. Wider samples
    // keep their two's complement low bytes, so -1 at 16 bits becomes 0xFF 0xFF.
    for (std::int32_t v : s) put(b, static_cast<std::uint32_t>(n == 1 ? v + 128 : v), n);
    return b;
}

Bytes chunk(const char* id, const Bytes& body) {
    Bytes b(id, id + 4);
    put(b, static_cast<std::uint32_t>(body.size()), 4);
    b.insert(b.end(), body.begin(), body.end());
    // The size field keeps the unpadded length, so a 3-byte body has size 3 and takes 12 bytes in
    // all.
    if (body.size() & 1) b.push_back(0);
    return b;
}

Bytes wavFile(const WavLayout& l, const Bytes& data, const Bytes& after, std::int64_t dataSizeField,
              const Bytes& before) {
    Bytes fmt;
    // 16-bit stereo gives a block of 4 and a byte rate of 176,400 at 44,100 Hz.
    const int block = bytesOf(l) * l.channels;
    put(fmt, static_cast<std::uint32_t>(l.tag), 2);
    put(fmt, static_cast<std::uint32_t>(l.channels), 2);
    put(fmt, static_cast<std::uint32_t>(l.rate), 4);
    put(fmt, static_cast<std::uint32_t>(l.rate * block), 4);
    put(fmt, static_cast<std::uint32_t>(block), 2);
    put(fmt, static_cast<std::uint32_t>(l.bits), 2);
    // The extensible tag appends 24 more bytes, which makes the fmt body 40 bytes instead of 16.
    if (l.tag == 0xFFFE) {
        put(fmt, 22, 2);
        put(fmt, static_cast<std::uint32_t>(l.bits), 2);
        put(fmt, l.channels == 1 ? 4 : 3, 4);
        const unsigned char guid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), guid, guid + 16);
    }
    Bytes body{'W', 'A', 'V', 'E'};
    const Bytes f = chunk("fmt ", fmt);
    body.insert(body.end(), f.begin(), f.end());
    // These bytes are inserted as given, so they must already form a complete chunk, for example
    // one built by chunk().
    body.insert(body.end(), before.begin(), before.end());
    body.insert(body.end(), {'d', 'a', 't', 'a'});
    // A negative value means the real size. Any other value is written as it stands, so 0,
    // 0xFFFFFFFF or a size beyond the file can be produced.
    put(body, static_cast<std::uint32_t>(dataSizeField >= 0 ? dataSizeField : static_cast<std::int64_t>(data.size())),
        4);
    body.insert(body.end(), data.begin(), data.end());
    body.insert(body.end(), after.begin(), after.end());
    Bytes file{'R', 'I', 'F', 'F'};
    // Counts everything after this field: with a 16-byte fmt and no extra chunks that is 36 plus
    // the data, which makes a 44-byte header.
    put(file, static_cast<std::uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::string sparseWav(const std::string& path, std::int64_t frames) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const Bytes head = wavFile(WavLayout{}, {}, {}, frames * 4);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    }
    // The added bytes read as zero, which is silence at 16 bits.
    std::filesystem::resize_file(path, head.size() + static_cast<std::uintmax_t>(frames) * 4);
    return path;
}

ReadBack readBack(const std::string& path) {
    ReadBack r;
    const Bytes b = audiotest::readBytes(path);
    r.fileSize = b.size();
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 12, "fmt ", 4) != 0) return r;
    r.riffSize = get(b.data() + 4, 4);
    r.fmtSize = get(b.data() + 16, 4);
    const unsigned char* fmt = b.data() + 20;
    r.layout.tag = static_cast<int>(get(fmt, 2));
    r.layout.channels = static_cast<int>(get(fmt + 2, 2));
    r.layout.rate = static_cast<int>(get(fmt + 4, 4));
    r.layout.bits = static_cast<int>(get(fmt + 14, 2));
    // No chunk may lie between fmt and data; a 16-byte fmt puts "data" at 36.
    const std::size_t d = 20 + r.fmtSize;
    if (b.size() < d + 8 || std::memcmp(b.data() + d, "data", 4) != 0) return r;
    r.dataSize = get(b.data() + d + 4, 4);
    // A size beyond the file leaves data empty and ok false.
    if (b.size() < d + 8 + r.dataSize) return r;
    r.data.assign(b.begin() + static_cast<std::ptrdiff_t>(d + 8),
                  b.begin() + static_cast<std::ptrdiff_t>(d + 8 + r.dataSize));
    r.ok = true;
    return r;
}

Samples samplesOf(const WavLayout& l, const Bytes& data) {
    Samples s;
    const int n = bytesOf(l);
    for (std::size_t i = 0; i + static_cast<std::size_t>(n) <= data.size(); i += static_cast<std::size_t>(n)) {
        const std::uint32_t u = get(data.data() + i, n);
        std::int32_t v;
        // Wider sizes other than 4 are shifted so their top bit lands on bit 31 and then shifted
        // back, which sign-extends: 24-bit 0xFFFFFF becomes -1.
        if (n == 1) v = static_cast<std::int32_t>(u) - 128;
        else if (n == 4) v = static_cast<std::int32_t>(u);
        else v = static_cast<std::int32_t>(u << (32 - 8 * n)) >> (32 - 8 * n);
        s.push_back(v);
    }
    return s;
}

}  // namespace qb::tagsmith::testing
