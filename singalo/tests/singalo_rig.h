#pragma once
// Singalo driven headless: virtual time, in-process messages, scripted
// dialogs, the real settings file in the private home, a media player in
// virtual time, a chosen desktop of monitors, a UDP receiver on 127.0.0.1
// and a stand-in "Kinolux" that appears when Singalo starts the program
// and records the commands it gets.

#include <QUdpSocket>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/scripted_dialogs.h"
#include "platform/core/virtual_loop.h"
#include "platform/media/testing/virtual_media_player.h"
#include "platform/messages/local_message_bus.h"
#include "platform/messages/tests/window_listener.h"
#include "platform/settings/reg_file_store.h"
#include "platform/system/recording_processes.h"
#include "singalo/singalo_program.h"

namespace qb::singalo::testing {

ScreenList oneScreen();
ScreenList twoScreens();  // primary 1920 × 1080, the projector 1024 × 768 right of it

// A window of some caption that records every command it receives.
using Listener = qb::testing::WindowListener;

// Records program starts; a start of "Kinolux" makes the stand-in window.
struct KinoluxStarter final : Processes {
    explicit KinoluxStarter(MessageBus& b) : bus(b) {}
    void start(const std::string& program, const std::vector<std::string>& args) override;
    // A started Kinolux is this process (its stand-in window): it runs while
    // its stand-in is the one there, and a kill takes the stand-in away.
    std::unique_ptr<OwnedProcess> startOwned(const std::string& program,
                                             const std::vector<std::string>& args) override;
    bool canStart(const std::string&) const override { return true; }
    std::unique_ptr<ChildProcess> run(const std::string& program, const std::vector<std::string>& args,
                                      const Environment& env = {}) override {
        return recording.run(program, args, env);
    }
    MessageBus& bus;
    RecordingProcesses recording;
    std::unique_ptr<Listener> kinolux;  // the running stand-in (nullptr: none)
};

// A UDP socket on 127.0.0.1 that collects what arrives.
struct UdpReceiver {
    UdpReceiver();
    std::uint16_t port() const { return socket.localPort(); }
    // Everything arrived so far (also what came since the last call).
    std::vector<std::string> take();
    QUdpSocket socket;
    std::vector<std::string> got;
};

struct SingaloRig {
    explicit SingaloRig(ScreenList screens = oneScreen());
    ~SingaloRig();

    // Settings stored before start().
    void storeString(const std::string& name, const std::string& value);
    void storeInteger(const std::string& name, int value);
    std::string settingsText() const;

    // A file below the media folder (folders made as needed); audio and
    // video files are declared to the player with their length.
    std::string file(const std::string& relative, std::int64_t lengthMs = 180000);
    // A root folder "Ordner1" .. at the media folder (or a folder below it).
    void useFolder(int slot, const std::string& relative = {});

    void start();
    // Before start(): how long a handler waits for a folder listing, and
    // the listing service (empty: the file system).
    int listingWaitMs = 10000;
    ListFolder listFolder;
    TWplForm& form() { return *program->WplForm; }
    // Select the title whose display title is `title`; false when none.
    bool select(const std::string& title);
    // The display titles of the list, in order.
    std::vector<std::string> titles();
    void advance(std::int64_t ms) { loop.advance(ms); }
    // The last Kinolux command line (arguments), empty when none.
    std::vector<std::string> kinoluxArgs() const;
    // A report of Kinolux to Singalo (or any command), handled on return.
    void report(std::uint32_t code, std::int32_t lParam);
    // The stand-in Kinolux closes (as after command 3).
    void kinoluxEnds() { starter.kinolux.reset(); }

    std::string media;  // the media folder
    VirtualLoop loop;
    LocalMessageBus bus{loop};
    RegFileStore settings;
    ScriptedDialogs dialogs;
    KinoluxStarter starter{bus};
    VirtualMediaPlayer player{loop};
    ScreenList screens;
    Services services;
    UdpReceiver udp;
    std::unique_ptr<SingaloProgram> program;
};

}  // namespace qb::singalo::testing
