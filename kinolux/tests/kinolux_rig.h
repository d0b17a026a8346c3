#pragma once
// Kinolux driven headless: virtual time, in-process messages, a player that
// plays in virtual time, a chosen desktop of monitors and listeners that
// stand in for the windows receiving its reports.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kinolux/kinolux_program.h"
#include "platform/core/virtual_loop.h"
#include "platform/media/testing/virtual_media_player.h"
#include "platform/messages/local_message_bus.h"
#include "platform/messages/tests/window_listener.h"

namespace qb::kinolux::testing {

ScreenList oneScreen();
ScreenList twoScreens();  // primary 1920 × 1080, the second 1280 × 1024 right of it

// A window of some caption that records every command it receives.
using Listener = qb::testing::WindowListener;

struct KinoluxRig {
    explicit KinoluxRig(ScreenList screens = oneScreen());
    ~KinoluxRig();

    // An existing file in the rig's folder that the player opens with this length.
    std::string file(const std::string& name, std::int64_t lengthMs);
    // An existing file the player cannot open.
    std::string brokenFile(const std::string& name);

    void start(const std::vector<std::string>& args);
    // Post a command to "Kinolux" and let it arrive.
    void command(std::uint32_t code, std::int32_t lParam = 0);
    TVideoForm& form() { return *program->VideoForm; }
    bool closed() const { return loop.quitRequested(); }

    std::string dir;
    VirtualLoop loop;
    LocalMessageBus bus{loop};
    Services services;
    VirtualMediaPlayer player{loop};
    ScreenList screens;
    std::unique_ptr<KinoluxProgram> program;
};

}  // namespace qb::kinolux::testing
