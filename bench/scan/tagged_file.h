#pragma once
// The small MP3 file of the scan benches: an ID3v2 head, a few bytes of
// "audio", an ID3v1 tail; the names carry the number i.
#include <algorithm>
#include <string>
#include <vector>

namespace qb::bench {

using Bytes = std::vector<unsigned char>;

inline void append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

inline void appendFrame(Bytes& b, const char* id, const std::string& text) {
    append(b, id);
    b.insert(b.end(), {0, 0, 0, static_cast<unsigned char>(text.size() + 1), 0, 0, 0});
    append(b, text);
}

inline Bytes taggedFile(int i) {
    Bytes b = {'I', 'D', '3', 3, 0, 0, 0, 0, 0x10, 0};
    appendFrame(b, "TPE1", "Band Nummer " + std::to_string(i));
    appendFrame(b, "TIT2", "Ein Titel " + std::to_string(i));
    b.resize(b.size() + 64, 0xFF);
    Bytes tag(128, 0);
    const auto put = [&](std::size_t at, const std::string& s) { std::copy(s.begin(), s.end(), tag.begin() + at); };
    put(0, "TAG");
    put(3, "Titel " + std::to_string(i));
    put(33, "Interpret " + std::to_string(i));
    b.insert(b.end(), tag.begin(), tag.end());
    return b;
}

}  // namespace qb::bench
