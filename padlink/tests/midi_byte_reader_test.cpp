// Raw MIDI bytes into packed short messages, fed whole and byte by byte.
#include "padlink/midi_byte_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "shared/protocol/midi.h"

namespace qb::padlink {
namespace {

using protocol::packMidi;

struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> packed;
};

// Packing puts the status in the low byte, data 1 times 256 and data 2 times 65536: 0x91 100 1
// gives 145 + 25600 + 65536 = 91281. One-byte messages pack data 2 as 0. Running status reuses the
// last status for each further complete data set. Real-time bytes may interleave without effect,
// while system exclusive and system common bytes end the running status, so the data bytes after
// them are dropped.
const Case kCases[] = {
    {"note on", {0x91, 100, 1}, {145 + 256 * 100 + 65536 * 1}},
    {"note on with velocity 0 stays a note on", {0x91, 33, 0}, {145 + 256 * 33}},
    {"note off keeps its status", {0x81, 33, 64}, {packMidi(129, 33, 64)}},
    {"highest data bytes", {0xB5, 127, 127}, {181 + 256 * 127 + 65536 * 127}},
    {"controllers with running status",
     {0xB1, 96, 65, 96, 63, 20, 0},
     {packMidi(177, 96, 65), packMidi(177, 96, 63), packMidi(177, 20, 0)}},
    {"program change has one data byte", {0xC0, 5, 6}, {packMidi(192, 5, 0), packMidi(192, 6, 0)}},
    {"channel pressure has one data byte", {0xD2, 100}, {packMidi(210, 100, 0)}},
    {"pitch bend and key pressure have two",
     {0xE0, 0, 64, 0xA3, 60, 10},
     {packMidi(224, 0, 64), packMidi(163, 60, 10)}},
    {"real time inside a message changes nothing",
     {0xB1, 0xF8, 96, 0xFE, 65, 0xFA, 96, 0xFF, 66},
     {packMidi(177, 96, 65), packMidi(177, 96, 66)}},
    {"system exclusive is skipped", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7, 0x92, 36, 100}, {packMidi(146, 36, 100)}},
    {"system exclusive ends the running status", {0xB1, 96, 65, 0xF0, 1, 2, 0xF7, 96, 66}, {packMidi(177, 96, 65)}},
    {"system common is skipped with its data", {0xB2, 96, 65, 0xF2, 1, 2, 3, 4, 0xF1, 5}, {packMidi(178, 96, 65)}},
    {"data before the first status are dropped", {5, 6, 7, 0x91, 36, 1}, {packMidi(145, 36, 1)}},
    {"a status cuts a message short", {0x91, 36, 0x92, 40, 1}, {packMidi(146, 40, 1)}},
    {"nothing but a status", {0x91}, {}},
};

// Each case runs through two fresh readers, once whole and once a byte at a time, so a partial
// message must be kept between feed calls.
TEST(MidiByteReader, PacksShortMessagesHoweverTheBytesArrive) {
    for (const Case& c : kCases) {
        std::vector<std::uint32_t> whole, single;
        MidiByteReader a([&](std::uint32_t p) { whole.push_back(p); });
        a.feed(c.bytes);
        EXPECT_EQ(whole, c.packed) << c.what;

        MidiByteReader b([&](std::uint32_t p) { single.push_back(p); });
        for (std::uint8_t byte : c.bytes) b.feed(std::span<const std::uint8_t>(&byte, 1));
        EXPECT_EQ(single, c.packed) << c.what << " (byte by byte)";
    }
}

TEST(MidiByteReader, PackingIsReadBackByTheReceiversDecoding) {
    // What Padlink packs is what a receiver's unpacking gives back, for every
    // status of the suite's tables and the edges of the data bytes.
    for (std::uint8_t status : {145, 146, 149, 177, 178, 181})
        for (std::uint8_t d1 : {0, 33, 127})
            for (std::uint8_t d2 : {0, 1, 64, 127}) {
                std::vector<std::uint32_t> got;
                MidiByteReader r([&](std::uint32_t p) { got.push_back(p); });
                const std::uint8_t bytes[] = {status, d1, d2};
                r.feed(bytes);
                ASSERT_EQ(got.size(), 1u);
                // For every combination, unpackMidi must return exactly the three bytes fed, so
                // the two sides agree on which byte lands where.
                EXPECT_EQ(protocol::unpackMidi(got[0]), (protocol::MidiMessage{status, d1, d2}));
            }
}

TEST(MidiByteReader, ResetForgetsAMessageCutShort) {
    std::vector<std::uint32_t> got;
    MidiByteReader r([&](std::uint32_t p) { got.push_back(p); });
    const std::uint8_t first[] = {0xB1, 96};
    r.feed(first);
    // Without reset, the 65 below would complete the controller begun with 0xB1 96.
    r.reset();  // the stream was opened again
    const std::uint8_t next[] = {65, 0x91, 36, 1};
    r.feed(next);
    // After reset the 65 has no status before it and is dropped, so only the note on comes out.
    EXPECT_EQ(got, (std::vector<std::uint32_t>{packMidi(145, 36, 1)}));
}

}  // namespace
}  // namespace qb::padlink
