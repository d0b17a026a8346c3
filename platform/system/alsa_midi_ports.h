#pragma once
// Which ALSA sequencer ports count as MIDI inputs of the machine: ports that
// deliver events (readable, subscribable, exported) and belong to hardware,
// such as each MIDI port of a USB controller or sound card. The sequencer's
// own "System" and "Midi Through" ports and ports of programs (including the
// suite's own MIDI companion) do not count.
//
// Kept free of ALSA's headers: capability and type are the bit sets that
// snd_seq_port_info_get_capability / _get_type return, and the bits below are
// ALSA's own values (checked against its headers where ALSA is included).

namespace qb::alsa_port {

inline constexpr unsigned CapRead = 1u << 0;        // SND_SEQ_PORT_CAP_READ
inline constexpr unsigned CapSubsRead = 1u << 5;    // SND_SEQ_PORT_CAP_SUBS_READ
inline constexpr unsigned CapNoExport = 1u << 7;    // SND_SEQ_PORT_CAP_NO_EXPORT
inline constexpr unsigned TypeHardware = 1u << 16;  // SND_SEQ_PORT_TYPE_HARDWARE

constexpr bool isHardwareMidiInput(unsigned capability, unsigned type) {
    const unsigned wanted = CapRead | CapSubsRead;
    return (capability & wanted) == wanted && !(capability & CapNoExport) && (type & TypeHardware) != 0;
}

}  // namespace qb::alsa_port
