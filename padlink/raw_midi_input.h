#pragma once
// MIDI bytes from a file descriptor: a raw MIDI device ("/dev/snd/midiC1D0",
// for a machine whose sequencer module is not loaded), a named pipe, or the
// standard input ("-"), for example fed by another program.
//
// The bytes are read by a QSocketNotifier on the Qt loop of the thread that
// made the object, cut into messages by a MidiByteReader and handed to the
// sink there. At the end of the stream (the writer closed the pipe, the
// device went away) a path is opened again every retryMs; the standard input
// is simply no longer read.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/event_loop.h"

namespace qb::padlink {

class RawMidiInput {
public:
    using Sink = std::function<void(std::uint32_t packed)>;

    RawMidiInput(EventLoop& loop, std::string path, Sink sink, int retryMs = 2000);
    ~RawMidiInput();
    RawMidiInput(const RawMidiInput&) = delete;
    RawMidiInput& operator=(const RawMidiInput&) = delete;

    bool open() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qb::padlink
