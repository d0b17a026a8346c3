#include "padlink/midi_byte_reader.h"

#include "shared/protocol/midi.h"

namespace qb::padlink {

namespace {
// Data bytes that follow a channel status.
int dataBytesOf(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}
}  // namespace

void MidiByteReader::feed(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) {
        if (b >= 0xF8) continue;  // real time: no effect on what surrounds it
        if (b >= 0xF0) {          // system exclusive, its end, or system common
            status_ = 0;
            have_ = 0;
            inSystem_ = true;
            continue;
        }
        if (b & 0x80) {  // a channel status
            status_ = b;
            have_ = 0;
            inSystem_ = false;
            continue;
        }
        if (inSystem_ || status_ == 0) continue;  // data of a skipped message, or of none
        data_[have_++] = b;
        if (have_ < dataBytesOf(status_)) continue;
        const std::uint8_t d2 = have_ == 2 ? data_[1] : 0;
        have_ = 0;  // the status runs on for the next data bytes
        sink_(protocol::packMidi(status_, data_[0], d2));
    }
}

void MidiByteReader::reset() {
    status_ = 0;
    have_ = 0;
    inSystem_ = false;
}

}  // namespace qb::padlink
