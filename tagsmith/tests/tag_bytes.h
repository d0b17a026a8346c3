#pragma once
// Tags written byte for byte, for the tests.

#include <cstdint>
#include <string>
#include <vector>

namespace qb::tagsmith::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline void append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

// One frame: 10-byte header, then the content; version 4 writes a synch-safe size.
inline Bytes frame(const std::string& id, const Bytes& content, int version = 3) {
    Bytes f = bytesOf(id);
    const std::uint32_t n = static_cast<std::uint32_t>(content.size());
    if (version == 4)
        f.insert(f.end(), {std::uint8_t((n >> 21) & 0x7F), std::uint8_t((n >> 14) & 0x7F),
                           std::uint8_t((n >> 7) & 0x7F), std::uint8_t(n & 0x7F)});
    else f.insert(f.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
    f.insert(f.end(), {0, 0});
    append(f, content);
    return f;
}

// A Latin-1 text frame (encoding byte 0).
inline Bytes textFrame(const std::string& id, const std::string& latin1, int version = 3) {
    Bytes c{0};
    append(c, bytesOf(latin1));
    return frame(id, c, version);
}

// A whole ID3v2 tag of the given major version with padding behind the frames.
inline Bytes tagV2(int major, const Bytes& frames, std::size_t padding = 16) {
    const std::size_t n = frames.size() + padding;
    Bytes t = bytesOf("ID3");
    t.insert(t.end(), {std::uint8_t(major), 0, 0, std::uint8_t((n >> 21) & 0x7F), std::uint8_t((n >> 14) & 0x7F),
                       std::uint8_t((n >> 7) & 0x7F), std::uint8_t(n & 0x7F)});
    append(t, frames);
    t.resize(t.size() + padding, 0);
    return t;
}

// A 128-byte ID3v1 tag; the text fields are padded with pad.
inline Bytes tagV1(const std::string& title, const std::string& artist, const std::string& album,
                   const std::string& year, const std::string& comment, std::uint8_t track, std::uint8_t genre,
                   char pad = '\0') {
    Bytes t = bytesOf("TAG");
    auto field = [&](const std::string& s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) t.push_back(i < s.size() ? std::uint8_t(s[i]) : std::uint8_t(pad));
    };
    field(title, 30);
    field(artist, 30);
    field(album, 30);
    for (std::size_t i = 0; i < 4; ++i) t.push_back(i < year.size() ? std::uint8_t(year[i]) : 0);
    field(comment, 28);
    t.insert(t.end(), {0, track, genre});
    return t;
}

}  // namespace qb::tagsmith::testing
