#pragma once
// The buffer the loaded MP3 lives in: 100,000,000 bytes, allocated once (its
// pages are only touched as a file fills them) and reused for every file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qb::tagsmith {

class Mp3Buffer {
public:
    static constexpr std::size_t kCapacity = 100000000;

    Mp3Buffer() : data_(new std::uint8_t[kCapacity]) {}

    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::size_t length() const { return length_; }
    void clear() { length_ = 0; }

    // Reads at most kCapacity bytes of the file with one read; false when it
    // cannot be opened. cut is set when the file holds more.
    bool load(const std::string& path, bool& cut);
    // Removes the first n bytes (all when n exceeds the length).
    void dropFront(std::size_t n);

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t length_ = 0;
};

}  // namespace qb::tagsmith
