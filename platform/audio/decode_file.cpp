/*
 * Picks a decoder from the file's first 12 bytes and runs it, leaving out empty on every failure,
 * including running out of memory.
 */
#include "platform/audio/decode_file.h"

#include "platform/audio/decode_mp3.h"
#include "platform/audio/decode_wav.h"
#include "platform/audio/wav_chunks.h"
#include "platform/core/regular_file.h"

#include <cstdio>
#include <new>

namespace qb {

SoundFileKind soundFileKind(const std::string& path) {
    unsigned char head[12] = {};
    std::FILE* f = openRegularFileStream(path);
    if (!f) return SoundFileKind::Unreadable;
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n == 0) return SoundFileKind::Unreadable;
    // Any readable file that is not recognised as WAV goes to the MPEG decoder, which decides
    // whether it decodes.
    return looksLikeWav(head, n) ? SoundFileKind::Wav : SoundFileKind::Mp3;
}

bool decodeFile(const std::string& path, Pcm& out) {
    out = {};
    const SoundFileKind kind = soundFileKind(path);
    if (kind == SoundFileKind::Unreadable) return false;
    try {
        const bool ok = kind == SoundFileKind::Wav ? decodeWav(path, out) : decodeMp3(path, out);
        // A failed decoder may have left partial data; it is cleared so that false always comes
        // with an empty out.
        if (!ok) out = {};
        return ok;
    } catch (const std::bad_alloc&) {
        out = {};
        return false;
    }
}

}  // namespace qb
