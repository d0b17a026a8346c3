#pragma once
// One running instance of a program. The running one keeps a hidden info
// window registered for its whole run ("Info Orvelia" for Tonello, "Info
// Singalo" for Singalo); a starting one sends it command 99 synchronously
// and, when it answered, ends at once: the running one comes to the front.
// Used on the user-interface thread of the program.

#include <functional>

#include "platform/messages/message_bus.h"
#include "shared/protocol/captions.h"

namespace qb::protocol {

// A starting program: when a window infoCaption exists, send it code 99 and
// return true (the caller then ends); false when no instance runs.
bool wakeFirstInstance(MessageBus& bus, const char* infoCaption = caption::InfoOrvelia);

// The running program's mark: the info window under its caption, which
// answers code 99 by calling toFront. It goes with the object.
class InstanceMark {
public:
    InstanceMark() = default;
    ~InstanceMark();
    InstanceMark(const InstanceMark&) = delete;
    InstanceMark& operator=(const InstanceMark&) = delete;

    void hold(MessageBus& bus, const char* infoCaption, std::function<void()> toFront);
    void release();

private:
    MessageBus* bus_ = nullptr;
    WindowHandle handle_ = 0;
};

}  // namespace qb::protocol
