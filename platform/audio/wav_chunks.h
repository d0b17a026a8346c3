#pragma once
// The chunk layout of a RIFF WAVE file: where its "fmt " and "data" chunks
// are and what the "fmt " chunk says. Shared by the audio engine's WAV
// decoder and the tag editor's wave buffer; neither decodes samples here.
//
// Chunks are walked by their sizes with the pad byte after an odd size. The
// data chunk is taken by its size; a size of 0 or 0xFFFFFFFF (left by a
// writer that streamed and never came back to fill it in) means "to the end
// of the file", and a size beyond the end gives what is really there.

#include <array>
#include <cstdint>
#include <cstdio>

namespace qb {

struct WavFormat {
    static constexpr int kPcm = 1;
    static constexpr int kFloat = 3;
    static constexpr int kExtensible = 0xFFFE;

    int tag = 0;  // the format tag; for an extensible header the sub-format's tag
    bool extensible = false;
    int channels = 0;
    int rate = 0;
    int bits = 0;            // valid bits per sample as the header says
    int blockAlign = 0;      // bytes of one frame as the header says
    int containerBytes = 0;  // bytes of one sample as stored: (bits + 7) / 8

    bool integerPcm() const { return tag == kPcm; }
};

// Reads the body of a "fmt " chunk (size bytes at p, at least the first
// min(size, 40) of them present); false when it is shorter than 16 bytes or
// an extensible header shorter than 40.
bool parseWavFormat(const unsigned char* p, std::uint32_t size, WavFormat& f);

struct WavChunks {
    // The "fmt " chunk: its first bytes as stored (up to 40) and its size.
    bool haveFmt = false;
    std::array<unsigned char, 40> fmtBytes{};
    std::uint32_t fmtSize = 0;
    // The "data" chunk: where its body starts and how many of its bytes the
    // file really holds.
    bool haveData = false;
    std::int64_t dataStart = 0;
    std::int64_t dataBytes = 0;
    // The data chunk's size as its header states it. The file is whole when
    // it holds all of these bytes; the sizes 0 and 0xFFFFFFFF state nothing.
    std::uint32_t dataSize = 0;
    bool dataWhole() const { return haveData && dataSize != 0 && dataSize != 0xFFFFFFFFu && dataBytes == dataSize; }
};

// Walks the chunks of an open file from offset 12 (after "RIFF", size,
// "WAVE") up to the first "fmt " and the first "data" chunk; fileSize is the
// file's length in bytes. The file position afterwards is unspecified.
// False when a "fmt " chunk is cut off by the end of the file.
bool findWavChunks(std::FILE* f, std::int64_t fileSize, WavChunks& out);

// True when the first bytes are those of a RIFF WAVE file.
bool looksLikeWav(const unsigned char* head, std::size_t n);

}  // namespace qb
