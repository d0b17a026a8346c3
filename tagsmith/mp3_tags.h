#pragma once
// Reading the tags of an MP3 file held in memory: the ID3v2 tag at its start,
// the ID3v1 tag in its last 128 bytes, the first MPEG frame's bitrate. Works
// on the loaded bytes only and never reads outside them (the fuzz target
// calls these directly).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qb::tagsmith {

// The title data a tag gives; the loader starts from its cleared fields.
struct TagFields {
    std::string artist, title, album, comment;
    std::string year = "0000";
    std::string track = "01";
    bool genreSet = false;  // genreIndex holds the tag's choice
    int genreIndex = -1;    // -1: no entry selected
};

struct TagPicture {
    enum class Kind { None, Jpeg, Png };
    Kind kind = Kind::None;
    std::size_t offset = 0;  // into the data handed to readId3v2, or into copy
    std::size_t length = 0;
    // The picture's bytes when the tag had to be resynchronised (they then
    // exist nowhere in the file's data); empty otherwise.
    std::vector<std::uint8_t> copy;

    // The picture's first byte, given the data handed to readId3v2.
    const std::uint8_t* bytes(const std::uint8_t* data) const {
        return copy.empty() ? data + offset : copy.data() + offset;
    }
};

// Bytes 0..2 are "ID3".
bool hasId3v2(const std::uint8_t* data, std::size_t length);
// The last 128 bytes begin with "TAG".
bool hasId3v1(const std::uint8_t* data, std::size_t length);

// Reads the frames of a version 2.3 or 2.4 tag into fields (other versions
// give nothing) and the last JPEG or PNG picture; returns the tag's end (its
// size plus the 10-byte header), which may lie beyond length. Skips an
// extended header, undoes unsynchronisation (2.3: the whole tag; 2.4: per
// frame or the whole tag) and a 2.4 frame's data length indicator; compressed
// and encrypted frames are passed over.
std::size_t readId3v2(const std::uint8_t* data, std::size_t length, TagFields& fields, TagPicture& picture);

// The 128 bytes of an ID3v1 tag into fields.
void readId3v1(const std::uint8_t* tag128, TagFields& fields);

// Text of a text frame's content (encoding byte first): ISO-8859-1 (0),
// UTF-16 with byte-order mark (1; little-endian without one), UTF-16BE (2),
// UTF-8 (3); to UTF-8, control characters dropped, invalid sequences as U+FFFD.
std::string decodeFrameText(const std::uint8_t* content, std::size_t size);

// The bitrate in kbit/s of an MPEG audio frame header's second and third
// byte by the published tables; 0 for free format and invalid values.
int mpegBitrate(std::uint8_t byte1, std::uint8_t byte2);
// The source bitrate of the loaded sound: the first valid frame header below
// position 32760 (else the bytes at 32760), 128 where the tables give 0.
int firstFrameBitrate(const std::uint8_t* data, std::size_t length);
// The sound begins with a valid MPEG audio frame header of any version
// (MPEG-1, MPEG-2, MPEG-2.5) and layer: an 11-bit sync, then no reserved
// version, layer, bitrate or sample rate value.
bool startsWithFrame(const std::uint8_t* data, std::size_t length);

}  // namespace qb::tagsmith
