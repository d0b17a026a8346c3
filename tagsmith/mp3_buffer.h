#pragma once
// The buffer the loaded MP3 lives in: 100,000,000 bytes, allocated once (its
// pages are only touched as a file fills them) and reused for every file.

#include <array>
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
    // cannot be opened. cut is set when the file holds more. Also keeps the
    // file's own last 128 bytes (its ID3v1 place), which a cut file has
    // beyond the buffer.
    bool load(const std::string& path, bool& cut);
    // The last 128 bytes of the loaded file; tailLength() is 128, or 0 when
    // the file is shorter.
    const std::uint8_t* tail() const { return tail_.data(); }
    std::size_t tailLength() const { return tailLength_; }
    // Removes the first n bytes (all when n exceeds the length).
    void dropFront(std::size_t n);

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t length_ = 0;
    std::array<std::uint8_t, 128> tail_{};
    std::size_t tailLength_ = 0;
};

}  // namespace qb::tagsmith
