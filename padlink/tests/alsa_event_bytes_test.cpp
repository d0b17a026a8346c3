// The ALSA side without a sequencer device: events into MIDI bytes, the port
// filter, and an input that waits for a sequencer to appear.
#include "padlink/alsa_event_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "padlink/alsa_midi_input.h"
#include "platform/core/virtual_loop.h"
#include "platform/system/alsa_midi_ports.h"

namespace qb::padlink {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a cleared sequencer event and lets a lambda without captures fill it; such lambdas
// convert to the function pointer.
snd_seq_event_t event(void (*set)(snd_seq_event_t&)) {
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    set(ev);
    return ev;
}

TEST(AlsaEventBytes, ShortMessagesBecomeTheirBytesOthersNothing) {
    snd_midi_event_t* raw = nullptr;
    ASSERT_EQ(snd_midi_event_new(16, &raw), 0);
    std::unique_ptr<snd_midi_event_t, decltype(&snd_midi_event_free)> decoder(raw, snd_midi_event_free);
    // Turns off running status in the decoder's output, so each event yields its own status byte,
    // which the doubled check in the loop depends on.
    snd_midi_event_no_status(decoder.get(), 1);

    struct Case {
        const char* what;
        snd_seq_event_t ev;
        Bytes bytes;
    };
    // Pitch bend 0 is the centre, 8192 in fourteen bits: the low seven bits give 0 and the high
    // seven bits give 64. Clock, system exclusive and port events give no bytes at all.
    const Case cases[] = {
        {"note on", event([](snd_seq_event_t& e) { snd_seq_ev_set_noteon(&e, 1, 100, 1); }), {0x91, 100, 1}},
        {"note on, velocity 0", event([](snd_seq_event_t& e) { snd_seq_ev_set_noteon(&e, 1, 33, 0); }), {0x91, 33, 0}},
        {"note off", event([](snd_seq_event_t& e) { snd_seq_ev_set_noteoff(&e, 2, 33, 64); }), {0x82, 33, 64}},
        {"controller", event([](snd_seq_event_t& e) { snd_seq_ev_set_controller(&e, 5, 47, 115); }), {0xB5, 47, 115}},
        {"key pressure", event([](snd_seq_event_t& e) { snd_seq_ev_set_keypress(&e, 3, 60, 9); }), {0xA3, 60, 9}},
        {"program change", event([](snd_seq_event_t& e) { snd_seq_ev_set_pgmchange(&e, 0, 7); }), {0xC0, 7}},
        {"channel pressure", event([](snd_seq_event_t& e) { snd_seq_ev_set_chanpress(&e, 2, 99); }), {0xD2, 99}},
        {"pitch bend", event([](snd_seq_event_t& e) { snd_seq_ev_set_pitchbend(&e, 0, 0); }), {0xE0, 0, 64}},
        {"clock", event([](snd_seq_event_t& e) { e.type = SND_SEQ_EVENT_CLOCK; }), {}},
        {"system exclusive",
         event([](snd_seq_event_t& e) {
             // static, so the data the event points to stays valid after the lambda returns.
             static unsigned char sx[] = {0xF0, 0x7E, 0xF7};
             snd_seq_ev_set_sysex(&e, sizeof sx, sx);
         }),
         {}},
        {"a port appeared", event([](snd_seq_event_t& e) { e.type = SND_SEQ_EVENT_PORT_START; }), {}},
    };
    for (const Case& c : cases) {
        // Twice: running status must not leave out a status byte.
        EXPECT_EQ(seqEventBytes(decoder.get(), c.ev), c.bytes) << c.what;
        EXPECT_EQ(seqEventBytes(decoder.get(), c.ev), c.bytes) << c.what << " again";
    }
}

TEST(AlsaMidiPorts, OnlyExportedReadableHardwarePortsAreInputs) {
    const unsigned readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    // In these cases an input needs both read capabilities, no NO_EXPORT flag and the hardware
    // type. A software or application type is refused even with readable capabilities.
    const unsigned hw = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_PORT;
    struct Case {
        const char* what;
        unsigned caps, type;
        bool input;
    };
    const Case cases[] = {
        {"a USB controller's port",
         readable | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE | SND_SEQ_PORT_CAP_DUPLEX, hw, true},
        {"read only, hardware", readable, hw, true},
        {"not subscribable", SND_SEQ_PORT_CAP_READ, hw, false},
        {"not exported", readable | SND_SEQ_PORT_CAP_NO_EXPORT, hw, false},
        {"an output only", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, hw, false},
        {"Midi Through", readable | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
         SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SOFTWARE, false},
        {"a program's port", readable, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION, false},
        {"Padlink's own port", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
         SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION, false},
    };
    for (const Case& c : cases) EXPECT_EQ(alsa_port::isHardwareMidiInput(c.caps, c.type), c.input) << c.what;
}

TEST(AlsaMidiInput, WithoutASequencerItWaitsAndTriesAgain) {
    // The case only holds where opening the sequencer fails, so machines that have one skip it.
    if (std::filesystem::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has an ALSA sequencer";
    VirtualLoop loop;
    int messages = 0;
    ::testing::internal::CaptureStderr();
    AlsaMidiInput input(
        loop, [&](std::uint32_t) { ++messages; }, 2000);
    // With retries every 2000 ms, 10000 ms of virtual time gives five timer runs.
    loop.advance(10000);  // five more tries, each as quiet as the first
    input.rescan();       // a start request tries at once
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(input.open());
    EXPECT_EQ(input.subscribedPorts(), 0);
    // Exactly one line, so only the first failed attempt reports.
    EXPECT_EQ(err, "Padlink: kein MIDI-Sequencer, warte\n");
    EXPECT_EQ(messages, 0);
}

}  // namespace
}  // namespace qb::padlink
