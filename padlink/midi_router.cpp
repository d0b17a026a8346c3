/*
 * Keeps the order in which Tonello and Singalo last came to the front. Each message is mapped and
 * posted to the latest program's caption, and every post is counted.
 */
#include "padlink/midi_router.h"

#include <algorithm>
#include <cassert>

#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/midi.h"
#include "shared/protocol/senders.h"

namespace qb::padlink {

namespace cmd = protocol::padlink_cmd;

bool MidiRouter::programActive(std::int32_t who) {
    Program p;
    if (who == cmd::ActiveTonello) p = Program::Tonello;
    else if (who == cmd::ActiveSingalo) p = Program::Singalo;
    else return false;
    // Erasing first moves a repeated program to the end without a duplicate, so there are at most
    // two entries.
    std::erase(fronts_, p);
    fronts_.push_back(p);
    assert(fronts_.size() <= 2);
    return true;
}

bool MidiRouter::programEnded(std::int32_t who) {
    if (who == cmd::EndTonello) std::erase(fronts_, Program::Tonello);
    else if (who == cmd::EndSingalo) std::erase(fronts_, Program::Singalo);
    else return false;
    return true;
}

const char* MidiRouter::frontCaption() const {
    // Tonello at the front, like no program at all, sends to Orvelia.
    if (!fronts_.empty() && fronts_.back() == Program::Singalo) return protocol::caption::Singalo;
    return protocol::caption::Orvelia;
}

void MidiRouter::route(std::uint32_t packed) {
    ++counts_.routed;
    const std::uint32_t mapped = mapping_.apply(packed);
    post(frontCaption(), mapped);
    // The channel-3 check uses the mapped status, so a mapping can move a message onto or off
    // Preview.
    const std::uint32_t status = protocol::unpackMidi(mapped).status;
    if (status == protocol::midi_status::NoteCh3 || status == protocol::midi_status::ControlCh3)
        post(protocol::caption::Preview, mapped);
}

void MidiRouter::post(const char* caption, std::uint32_t packed) {
    // Counts are kept per post, so one channel-3 message adds two to delivered plus dropped.
    if (protocol::postTo(bus_, caption, packed)) ++counts_.delivered;
    else ++counts_.dropped;
}

}  // namespace qb::padlink
