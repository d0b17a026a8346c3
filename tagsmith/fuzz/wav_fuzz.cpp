// libFuzzer target for the tag editor's WAV reading: the RIFF chunks, the
// "fmt " header and its layout checks, the "data" chunk read into the wave
// buffer, then what the wave window does with it (levels, normalising, the
// pictures) and writing it back. The input is taken as a whole WAV file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/controls/image.h"
#include "tagsmith/wave_buffer.h"
#include "tagsmith/wave_levels.h"
#include "tagsmith/wave_picture.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The input as a file the reader opens by its name (in memory).
struct MemoryFile {
    int fd = ::memfd_create("wav_fuzz", MFD_CLOEXEC);
    std::string path = "/proc/self/fd/" + std::to_string(fd);

    bool fill(const std::uint8_t* data, std::size_t size) const {
        if (fd < 0 || ::ftruncate(fd, 0) != 0) return false;
        std::size_t done = 0;
        while (done < size) {
            const ssize_t w = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (w <= 0) return false;
            done += static_cast<std::size_t>(w);
        }
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb::tagsmith;
    static const MemoryFile in;
    static const MemoryFile out;
    static WaveBuffer wave;  // 158 MB, made once as in the program
    check(in.fill(data, size));
    if (wave.load(in.path) != WaveBuffer::LoadResult::Loaded) return 0;
    check(wave.channels() >= 1 && wave.channels() <= WaveBuffer::kMaxChannels);
    check(wave.frameCount() >= 0 &&
          static_cast<std::uint64_t>(wave.frameCount()) * static_cast<std::uint64_t>(wave.frameBytes()) <=
              WaveBuffer::kCapacity);
    const WaveLevels levels = measure(wave);
    check(levels.peaks.size() == static_cast<std::size_t>(wave.channels()));
    check(levels.startFrame <= levels.stopFrame);
    static qb::Bitmap picture = [] {
        qb::Bitmap p;
        clearWavePicture(p);
        return p;
    }();
    drawWaveChannel(picture, wave, wave.channels() - 1, levels);
    if (wave.fits()) {
        normalise(wave, levels);
        const std::int64_t frames = wave.frameCount();
        check(wave.save(out.path));
        // What was written reads back as the same layout and length.
        check(wave.load(out.path) == WaveBuffer::LoadResult::Loaded);
        check(wave.frameCount() == frames);
    }
    return 0;
}
