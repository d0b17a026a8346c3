#pragma once
// A MIDI byte stream (a raw MIDI device, a pipe, or the bytes of one ALSA
// sequencer event) cut into short channel messages, each packed as the suite
// carries MIDI in wParam: status + 256 * data 1 + 65536 * data 2.
//
// Channel messages (status 128..239) pass: note off and on, key pressure,
// controller, pitch bend with two data bytes, program change and channel
// pressure with one (data 2 is then 0). Running status is kept: data bytes
// without a new status byte repeat the last channel status. System exclusive
// (240 .. 247) and system common messages are skipped with their data bytes
// and end the running status; real-time bytes (248..255, such as the clock)
// are skipped wherever they stand, even inside another message, and leave
// everything as it was. Data bytes before the first status byte are dropped.
//
// One reader per byte stream: it keeps the state of a message cut between two
// reads. Not shared between threads; used on the thread that reads the stream.

#include <cstdint>
#include <functional>
#include <span>

namespace qb::padlink {

class MidiByteReader {
public:
    using Sink = std::function<void(std::uint32_t packed)>;

    explicit MidiByteReader(Sink sink) : sink_(std::move(sink)) {}

    // Hand every complete message to the sink, in stream order.
    void feed(std::span<const std::uint8_t> bytes);

    // Forget a message cut short (the stream was closed and opened again).
    void reset();

private:
    Sink sink_;
    std::uint8_t status_ = 0;  // running channel status; 0 = none (skipping)
    std::uint8_t data_[2] = {0, 0};
    int have_ = 0;           // data bytes collected for status_
    bool inSystem_ = false;  // skipping a system exclusive or common message
};

}  // namespace qb::padlink
