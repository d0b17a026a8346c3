#pragma once
// Every hardware MIDI input of the machine through the ALSA sequencer.
//
// Padlink's client "Padlink" gets one writable port and is subscribed to each
// hardware input port (the filter of platform/system/alsa_midi_ports.h) and
// to the system's announce port 0:1: a port that appears later (a controller
// plugged in) is subscribed as soon as it is announced. Without a sequencer
// (no /dev/snd, or the sequencer module not loaded) opening is tried again
// every retryMs; Padlink waits and never ends for lack of inputs.
//
// The events are read by a QSocketNotifier on the Qt loop of the thread that
// made the object, so everything here runs on Padlink's one thread. Each
// event of a short channel message reaches the sink as packed wParam value.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/event_loop.h"

namespace qb::padlink {

class AlsaMidiInput {
public:
    using Sink = std::function<void(std::uint32_t packed)>;

    AlsaMidiInput(EventLoop& loop, Sink sink, int retryMs = 2000);
    ~AlsaMidiInput();
    AlsaMidiInput(const AlsaMidiInput&) = delete;
    AlsaMidiInput& operator=(const AlsaMidiInput&) = delete;

    // Open the sequencer if it is not open, and subscribe every hardware
    // input port that is not subscribed yet.
    void rescan();

    bool open() const;
    // Hardware input ports subscribed now (a port that went away is not).
    int subscribedPorts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qb::padlink
