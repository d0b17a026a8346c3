#pragma once
// Padlink, the suite's MIDI bridge: a window "Padlink" without anything on
// screen that the programs find by caption and tell when they come to the
// front (code 8) and end (3), and that forwards the messages of the MIDI
// inputs (alsa_midi_input.h, raw_midi_input.h) through MidiRouter.
//
// Codes "Padlink" takes (lParam as the programs send it):
//   8  with 1 (Tonello) or 3 (Singalo): that program is in front now;
//   3  with 0 (Tonello) or 3 (Singalo): that program ended, it is forgotten;
//      Padlink itself runs on (another program may still use it);
//   5  a program started or asks for Padlink: the mapping file is read again
//      and the inputs are looked for anew (onStartRequest).
// Other codes are ignored.
//
// Only one Padlink forwards: one that starts while another runs tells that
// one 5 and ends, so no message ever arrives twice.
//
// Everything runs on the program's one thread.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "padlink/midi_router.h"
#include "platform/messages/message_bus.h"
#include "platform/services.h"

namespace qb::padlink {

class PadlinkProgram {
public:
    // mappingFile: the path of "Padlink.txt" (it need not exist).
    PadlinkProgram(Services& services, std::string mappingFile);
    ~PadlinkProgram();
    PadlinkProgram(const PadlinkProgram&) = delete;
    PadlinkProgram& operator=(const PadlinkProgram&) = delete;

    // Read the mapping and register the window "Padlink". AnotherRuns: a
    // Padlink runs already and was told 5, this one should end. NoWindow: the
    // window could not be registered (the socket folder is unusable).
    enum class Start { Running, AnotherRuns, NoWindow };
    Start start();

    // The handler of the window's messages.
    std::int32_t PlayerCmd(const WindowMessage& m);

    // A complete packed short message from an input.
    void midiIn(std::uint32_t packed) { router.route(packed); }

    // Read the mapping file again; its problems go to stderr.
    void loadMapping();

    // Run when a start request (code 5) arrives: look for inputs anew.
    std::function<void()> onStartRequest;

    Services& services;
    MidiRouter router;
    const std::string mappingFile;
    WindowHandle window = 0;
};

// "Padlink.txt" in the settings folder ($XDG_CONFIG_HOME/Quillbrook).
std::string defaultMappingFile();

}  // namespace qb::padlink
