#pragma once
// A window of some caption that records every command it receives: the
// stand-in of another program in tests (Singalo for Kinolux, Kinolux or
// Padlink for Singalo).

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/messages/message_bus.h"

namespace qb::testing {

struct WindowListener {
    WindowListener(MessageBus& bus, const char* caption);
    ~WindowListener();
    WindowListener(const WindowListener&) = delete;
    WindowListener& operator=(const WindowListener&) = delete;
    // (code, lParam) of every command, in arrival order.
    std::vector<std::pair<std::uint32_t, std::int32_t>> got;
    // The lParams of one code, in arrival order.
    std::vector<std::int32_t> values(std::uint32_t code) const;
    MessageBus& bus;
    WindowHandle handle;
};

}  // namespace qb::testing
