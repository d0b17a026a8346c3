#pragma once
// Decode a sound file by its content (not its name): RIFF WAVE, else MPEG audio.

#include "platform/audio/pcm.h"

#include <string>

namespace qb {

// False (and out empty) when the file cannot be opened or decoded, or holds
// no frame at all.
bool decodeFile(const std::string& path, Pcm& out);

// What the file's first bytes say it is: RIFF WAVE, else MPEG audio;
// Unreadable when it cannot be opened or is empty.
enum class SoundFileKind { Unreadable, Wav, Mp3 };
SoundFileKind soundFileKind(const std::string& path);

}  // namespace qb
