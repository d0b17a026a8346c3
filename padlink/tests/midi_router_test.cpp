// Routing through Padlink's window: codes 8, 3 and 5 from the programs, then
// MIDI messages to the front program and to the preview, in one process.
#include "padlink/padlink_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/virtual_loop.h"
#include "platform/messages/local_message_bus.h"
#include "platform/testing/temp_home.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/midi.h"
#include "shared/protocol/senders.h"

namespace qb::padlink {
namespace {

using protocol::packMidi;
namespace cap = protocol::caption;

// Tonello's, Singalo's and the preview's windows, recording what reaches them.
struct Rig {
    VirtualLoop loop;
    LocalMessageBus bus{loop};
    Services services;
    // Each Rig gets its own temporary folder, and the file exists only once a test writes it.
    std::string mapFile = testing::makeTempDir("padlink") + "/Padlink.txt";
    std::map<std::string, WindowHandle> windows;
    std::vector<std::pair<std::string, std::uint32_t>> received;  // caption, wParam
    // Declared last, so it is constructed after the other members; withBus fills in the loop and
    // the bus before the program gets them.
    PadlinkProgram program{withBus(), mapFile};

    Services& withBus() {
        services.loop = &loop;
        services.messages = &bus;
        return services;
    }
    void open(const char* caption) {
        // Records the caption and wParam of each message; for routed MIDI the wParam is the packed
        // message.
        windows[caption] = bus.registerWindow(caption, [this, caption](const WindowMessage& m) {
            received.emplace_back(caption, m.wParam);
            return 0;
        });
    }
    void close(const char* caption) { bus.unregisterWindow(windows.at(caption)); }
    // A program tells Padlink something, as it does: posted by caption.
    void tell(std::uint32_t code, std::int32_t lParam) {
        ASSERT_TRUE(protocol::postTo(bus, cap::Padlink, code, lParam));
        // postTo only queues; running the loop delivers it before the next step.
        loop.runUntilIdle();
    }
    // Where one MIDI message went.
    std::vector<std::string> route(std::uint32_t packed) {
        received.clear();
        program.midiIn(packed);
        loop.runUntilIdle();
        std::vector<std::string> to;
        for (const auto& [caption, w] : received) {
            // Every receiver must get the message as the router's current mapping changes it.
            EXPECT_EQ(w, program.router.mapping().apply(packed));
            to.push_back(caption);
        }
        return to;
    }
};

struct Step {
    std::uint32_t code;
    std::int32_t lParam;
};

TEST(PadlinkRouting, FollowsTheProgramThatCameToTheFront) {
    namespace c = protocol::padlink_cmd;
    const std::uint32_t jog = packMidi(177, 96, 65), note = packMidi(145, 100, 1);
    const std::uint32_t ch3Note = packMidi(146, 33, 1), ch3Ctrl = packMidi(178, 96, 70);
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::uint32_t midi;
        V to;
    };
    // Before any Active, or once both ended, MIDI goes to cap::Orvelia. When the program in front
    // ends, the one in front before it takes over. Active takes lParam 1 or 3 and End 0 or 3;
    // other values and codes change nothing. Channel 3 note on (146) and controller (178) also go
    // to cap::Preview, but a note off (130) does not.
    const Case cases[] = {
        {"nobody said anything yet", {}, jog, {cap::Orvelia}},
        {"Tonello in front", {{c::Active, 1}}, note, {cap::Orvelia}},
        {"Singalo in front", {{c::Active, 3}}, jog, {cap::Singalo}},
        {"Tonello again after Singalo", {{c::Active, 3}, {c::Active, 1}}, jog, {cap::Orvelia}},
        {"Singalo ended: back to Tonello", {{c::Active, 1}, {c::Active, 3}, {c::End, 3}}, jog, {cap::Orvelia}},
        {"Tonello ended: back to Singalo, which was in front before",
         {{c::Active, 3}, {c::Active, 1}, {c::End, 0}},
         jog,
         {cap::Singalo}},
        {"Tonello ended while Singalo is in front", {{c::Active, 3}, {c::End, 0}}, jog, {cap::Singalo}},
        {"both ended", {{c::Active, 3}, {c::Active, 1}, {c::End, 0}, {c::End, 3}}, jog, {cap::Orvelia}},
        {"Singalo ended, then came back", {{c::Active, 3}, {c::End, 3}, {c::Active, 3}}, jog, {cap::Singalo}},
        {"an unknown sender of 8 is ignored", {{c::Active, 3}, {c::Active, 2}}, jog, {cap::Singalo}},
        {"an unknown sender of 3 is ignored", {{c::Active, 3}, {c::End, 7}}, jog, {cap::Singalo}},
        {"other codes are ignored", {{c::Active, 3}, {99, 1}, {1, 1}}, jog, {cap::Singalo}},
        {"channel 3 notes also go to the preview", {}, ch3Note, {cap::Orvelia, cap::Preview}},
        {"channel 3 controllers too", {}, ch3Ctrl, {cap::Orvelia, cap::Preview}},
        {"also when Singalo is in front", {{c::Active, 3}}, ch3Note, {cap::Singalo, cap::Preview}},
        {"other channels never go to the preview", {}, packMidi(149, 9, 1), {cap::Orvelia}},
        {"note off of channel 3 is another status", {}, packMidi(130, 33, 0), {cap::Orvelia}},
    };
    // A fresh Rig for each case, so no router state carries over from one case to the next.
    for (const Case& k : cases) {
        Rig rig;
        rig.open(cap::Orvelia);
        rig.open(cap::Singalo);
        rig.open(cap::Preview);
        ASSERT_EQ(rig.program.start(), PadlinkProgram::Start::Running);
        for (const Step& s : k.steps) rig.tell(s.code, s.lParam);
        EXPECT_EQ(rig.route(k.midi), k.to) << k.what;
    }
}

TEST(PadlinkRouting, AMissingWindowDropsTheMessage) {
    Rig rig;
    ASSERT_EQ(rig.program.start(), PadlinkProgram::Start::Running);
    rig.open(cap::Preview);
    // No Tonello runs: the message is dropped, the preview still gets its own.
    EXPECT_EQ(rig.route(packMidi(146, 36, 1)), std::vector<std::string>{cap::Preview});
    rig.tell(protocol::padlink_cmd::Active, 3);
    rig.open(cap::Singalo);
    EXPECT_EQ(rig.route(packMidi(145, 5, 1)), std::vector<std::string>{cap::Singalo});
    rig.close(cap::Singalo);  // Singalo went away without saying so
    EXPECT_TRUE(rig.route(packMidi(145, 5, 1)).empty());
    const auto& n = rig.program.router.counts();
    // Three messages and four deliveries tried: the first to the preview and the missing
    // cap::Orvelia, the second to Singalo, the third to the closed Singalo. Two reached a window.
    EXPECT_EQ(n.routed, 3u);
    EXPECT_EQ(n.delivered, 2u);
    EXPECT_EQ(n.dropped, 2u);
}

TEST(PadlinkRouting, MapsBeforeItRoutesAndReadsTheFileAgainOnAStartRequest) {
    Rig rig;
    rig.open(cap::Orvelia);
    rig.open(cap::Preview);
    // Written before start, so start's loadMapping reads it: note 36 on channel 1 becomes the same
    // note on channel 3.
    std::ofstream(rig.mapFile) << "144 36 146 36\n";
    ASSERT_EQ(rig.program.start(), PadlinkProgram::Start::Running);
    int rescans = 0;
    rig.program.onStartRequest = [&] { ++rescans; };

    // Mapped to channel 3 first, so it reaches the preview too.
    EXPECT_EQ(rig.route(packMidi(144, 36, 100)), (std::vector<std::string>{cap::Orvelia, cap::Preview}));
    EXPECT_EQ(rig.received.back().second, packMidi(146, 36, 100));

    // Rewriting the file alone changes nothing; the old mapping still sends the note to the
    // preview until a start request rereads it.
    std::ofstream(rig.mapFile) << "144 36 145 100\n";
    EXPECT_EQ(rig.route(packMidi(144, 36, 100)), (std::vector<std::string>{cap::Orvelia, cap::Preview}));
    // Started rereads the file and runs onStartRequest once.
    rig.tell(protocol::padlink_cmd::Started, 0);
    EXPECT_EQ(rescans, 1);
    EXPECT_EQ(rig.route(packMidi(144, 36, 100)), std::vector<std::string>{cap::Orvelia});
    // 145 100 100: note 36 became note 100 on channel 1, and the velocity is kept.
    EXPECT_EQ(rig.received.back().second, packMidi(145, 100, 100));
}

TEST(PadlinkRouting, ASecondPadlinkTellsTheFirstAndEnds) {
    Rig rig;
    ASSERT_EQ(rig.program.start(), PadlinkProgram::Start::Running);
    int rescans = 0;
    rig.program.onStartRequest = [&] { ++rescans; };

    // Shares the first one's bus, so its post finds the window already registered.
    PadlinkProgram second(rig.services, rig.mapFile);
    EXPECT_EQ(second.start(), PadlinkProgram::Start::AnotherRuns);
    // It returns before registering, so no handle is kept.
    EXPECT_EQ(second.window, 0u);
    // The posted Started reaches the first instance only when the loop runs.
    rig.loop.runUntilIdle();
    EXPECT_EQ(rescans, 1);
    // The caption still leads to the first instance's window.
    EXPECT_EQ(rig.bus.findWindow(cap::Padlink), rig.program.window);
}

}  // namespace
}  // namespace qb::padlink
