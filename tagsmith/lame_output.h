#pragma once
// Whether what lame encoded is all there. lame ends with an error when a
// write fails, but a file that was cut afterwards, or a write error noticed
// only when the data reaches the disk, leaves an MP3 that starts like a good
// one; the count lame itself writes into the file says how long it must be.

#include <cstdint>
#include <cstdio>

namespace qb::tagsmith {

// The file open at fd (read from offset 0, its position untouched) is whole
// lame output of an encoding with "--id3v1-only": it begins with an MPEG
// frame, ends with the 128-byte ID3v1 tag, and where the first frame carries
// lame's "Info"/"Xing" header with the byte count of the sound, the file
// holds exactly that many bytes before the tag.
bool wholeEncodedMp3(int fd);

// The byte count of the sound from the "Info"/"Xing" header in the first
// bytes of an MP3 (n bytes at head); -1 when there is none or it holds no
// byte count.
std::int64_t statedSoundBytes(const std::uint8_t* head, std::size_t n);

}  // namespace qb::tagsmith
