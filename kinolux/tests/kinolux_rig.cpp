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

Listener::Listener(MessageBus& b, const char* caption) : bus(b) {
    handle = bus.registerWindow(caption, [this](const WindowMessage& m) {
        if (m.kind == MessageKind::PlayerCmd) got.emplace_back(m.wParam, m.lParam);
        return 0;
    });
}

Listener::~Listener() { bus.unregisterWindow(handle); }

std::vector<std::int32_t> Listener::values(std::uint32_t code) const {
    std::vector<std::int32_t> v;
    for (const auto& [c, l] : got)
        if (c == code) v.push_back(l);
    return v;
}

KinoluxRig::KinoluxRig(ScreenList s) : dir(qb::testing::makeTempDir("kinolux")), screens(std::move(s)) {
    services.loop = &loop;
    services.messages = &bus;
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
    std::ofstream(path) << "not media";
    return path;
}

void KinoluxRig::start(const std::vector<std::string>& args) {
    program->start(args);
    loop.runUntilIdle();
}

void KinoluxRig::command(std::uint32_t code, std::int32_t lParam) {
    protocol::postTo(bus, protocol::caption::Kinolux, code, lParam);
    loop.runUntilIdle();
}

}  // namespace qb::kinolux::testing
