/*
 * Turns one sequencer event into MIDI bytes by letting the ALSA decoder rebuild them, but only for
 * the seven channel-message event types.
 */
#include "padlink/alsa_event_bytes.h"

namespace qb::padlink {

std::vector<std::uint8_t> seqEventBytes(snd_midi_event_t* decoder, const snd_seq_event_t& ev) {
    switch (ev.type) {
        case SND_SEQ_EVENT_NOTEON:
        case SND_SEQ_EVENT_NOTEOFF:
        case SND_SEQ_EVENT_KEYPRESS:
        case SND_SEQ_EVENT_CONTROLLER:
        case SND_SEQ_EVENT_PGMCHANGE:
        case SND_SEQ_EVENT_CHANPRESS:
        case SND_SEQ_EVENT_PITCHBEND: break;
        default: return {};
    }
    unsigned char buf[16];
    // The reset keeps decoder state from an earlier event out of this one's bytes.
    snd_midi_event_reset_decode(decoder);
    const long n = snd_midi_event_decode(decoder, buf, sizeof buf, &ev);
    if (n <= 0) return {};
    return std::vector<std::uint8_t>(buf, buf + n);
}

}  // namespace qb::padlink
