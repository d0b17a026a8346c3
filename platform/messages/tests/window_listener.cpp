/*
 * Registers a window under the given caption on the bus until destruction, records the (wParam,
 * lParam) of each PlayerCmd message, ignores other kinds and answers every message with 0; values
 * filters that record by code.
 */
#include "platform/messages/tests/window_listener.h"

namespace qb::testing {

WindowListener::WindowListener(MessageBus& b, const char* caption) : bus(b) {
    handle = bus.registerWindow(caption, [this](const WindowMessage& m) {
        if (m.kind == MessageKind::PlayerCmd) got.emplace_back(m.wParam, m.lParam);
        return 0;
    });
}

WindowListener::~WindowListener() { bus.unregisterWindow(handle); }

std::vector<std::int32_t> WindowListener::values(std::uint32_t code) const {
    std::vector<std::int32_t> v;
    for (const auto& [c, l] : got)
        if (c == code) v.push_back(l);
    return v;
}

}  // namespace qb::testing
