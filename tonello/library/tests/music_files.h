#pragma once
// Music files for the scan tests: any bytes under a path (its folders made),
// and a small MP3 that ends with an ID3v1 tag.
#include <filesystem>
#include <fstream>
#include <string>

namespace qb::testing {

inline void writeFile(const std::string& path, const std::string& bytes = "x") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string id3v1File(const std::string& artist, const std::string& title) {
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, title.size(), title);
    tag.replace(33, artist.size(), artist);
    return std::string(64, '\xFF') + tag;
}

}  // namespace qb::testing
