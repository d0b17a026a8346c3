#pragma once
// The MIDI bytes of one ALSA sequencer event, for MidiByteReader: the short
// channel messages (note off and on, key pressure, controller, program change,
// channel pressure, pitch bend) with their status byte; nothing for every
// other event (system exclusive, clock, announcements, ...).

#include <alsa/asoundlib.h>

#include <cstdint>
#include <vector>

namespace qb::padlink {

// decoder: a MIDI event decoder of ALSA (snd_midi_event_new) with running
// status switched off, owned by the caller.
std::vector<std::uint8_t> seqEventBytes(snd_midi_event_t* decoder, const snd_seq_event_t& ev);

}  // namespace qb::padlink
