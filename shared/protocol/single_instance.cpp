/*
 * Lets a second start of a program hand over to the running one. The starter sends code 99
 * synchronously to the info caption, where the running program's InstanceMark window calls
 * toFront.
 */
#include "shared/protocol/single_instance.h"

#include "shared/protocol/commands.h"
#include "shared/protocol/senders.h"

namespace qb::protocol {

bool wakeFirstInstance(MessageBus& bus, const char* infoCaption) {
    return sendTo(bus, infoCaption, info_cmd::ToFront).has_value();
}

InstanceMark::~InstanceMark() { release(); }

void InstanceMark::hold(MessageBus& bus, const char* infoCaption, std::function<void()> toFront) {
    // Releasing first means a second hold drops the earlier window instead of leaking it.
    release();
    bus_ = &bus;
    handle_ = bus.registerWindow(infoCaption, [toFront = std::move(toFront)](const WindowMessage& m) -> std::int32_t {
        if (m.kind == MessageKind::PlayerCmd && m.wParam == info_cmd::ToFront && toFront) toFront();
        return 0;
    });
}

void InstanceMark::release() {
    if (bus_ && handle_) bus_->unregisterWindow(handle_);
    bus_ = nullptr;
    handle_ = 0;
}

}  // namespace qb::protocol
