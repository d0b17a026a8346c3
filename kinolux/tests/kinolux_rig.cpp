/*
 * Builds a headless Kinolux on a virtual loop and a local bus, makes files the virtual player
 * knows, and runs the loop until idle after each start or command.
 */
#include "kinolux/tests/kinolux_rig.h"

#include <fstream>

#include "platform/testing/temp_home.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/senders.h"

namespace qb::kinolux::testing {

ScreenList oneScreen() { return {ScreenInfo{Rect{0, 0, 1920, 1080}, true}}; }

ScreenList twoScreens() {
    return {ScreenInfo{Rect{0, 0, 1920, 1080}, true}, ScreenInfo{Rect{1920, 0, 3200, 1024}, false}};
}

KinoluxRig::KinoluxRig(ScreenList s) : dir(qb::testing::makeTempDir("kinolux")), screens(std::move(s)) {
    services.loop = &loop;
    services.messages = &bus;
    // The program comes last, after services point at the rig's loop and bus.
    program = std::make_unique<KinoluxProgram>(services, player, screens);
}

KinoluxRig::~KinoluxRig() = default;

std::string KinoluxRig::file(const std::string& name, std::int64_t lengthMs) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << "media";
    player.addFile(path, lengthMs);
    return path;
}

std::string KinoluxRig::brokenFile(const std::string& name) {
    const std::string path = dir + "/" + name;
    // The file is written but never given to the player, so it exists yet cannot open.
    std::ofstream(path) << "not media";
    return path;
}

void KinoluxRig::start(const std::vector<std::string>& args) {
    program->start(args);
    loop.runUntilIdle();
}

void KinoluxRig::command(std::uint32_t code, std::int32_t lParam) {
    // runUntilIdle lets the posted command arrive before this returns.
    protocol::postTo(bus, protocol::caption::Kinolux, code, lParam);
    loop.runUntilIdle();
}

}  // namespace qb::kinolux::testing
