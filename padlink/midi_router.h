#pragma once
// Where Padlink sends each MIDI message: to the program that last said its
// window came to the front ("Orvelia" after code 8 with 1 from Tonello,
// "Singalo" after 8 with 3 from Singalo; "Orvelia" while nobody has said so),
// and the messages of channel 3 (status 146, note, and 178, controller) also
// to "Preview", which uses them while it has a title loaded. Each message is
// mapped first (midi_mapping.h), then posted as the suite sends: the receiver
// is looked up by caption every time, a missing one drops the message.
//
// When a program ends (code 3 with 0 from Tonello, 3 with 3 from Singalo) it
// is forgotten: the front goes back to the other program if that one had
// come to the front before and has not ended, else to "Orvelia".
//
// Lives on Padlink's one thread, as do all its fields.

#include <cstdint>
#include <vector>

#include "padlink/midi_mapping.h"

namespace qb {
class MessageBus;
}

namespace qb::padlink {

class MidiRouter {
public:
    explicit MidiRouter(MessageBus& bus) : bus_(bus) {}

    // Code 8: who is the lParam (1 Tonello, 3 Singalo); false for another value.
    bool programActive(std::int32_t who);
    // Code 3: who is the lParam (0 Tonello, 3 Singalo); false for another value.
    bool programEnded(std::int32_t who);

    // The caption that messages go to now.
    const char* frontCaption() const;

    void setMapping(MidiMapping mapping) { mapping_ = std::move(mapping); }
    const MidiMapping& mapping() const { return mapping_; }

    // Map one packed short message and post it.
    void route(std::uint32_t packed);

    struct Counts {
        std::uint64_t routed = 0;     // messages handed to route()
        std::uint64_t delivered = 0;  // posts that found their window
        std::uint64_t dropped = 0;    // posts whose window was missing
    };
    const Counts& counts() const { return counts_; }

private:
    enum class Program { Tonello, Singalo };
    void post(const char* caption, std::uint32_t packed);

    MessageBus& bus_;
    MidiMapping mapping_;
    std::vector<Program> fronts_;  // programs that came to the front, the latest last
    Counts counts_;
};

}  // namespace qb::padlink
