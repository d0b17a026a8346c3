#pragma once
// The Kinolux processes Singalo started, known by their process from the
// moment each starts (not by the caption, which a new Kinolux registers only
// once its player is up, and which every Kinolux shares).
//
// The one started last is the current one: only its reports count, and
// pause, seek and volume reach only its window. A stop or a new start ends
// the current one: it is told to close (command 3) when its window exists,
// else its process is killed, so that no two of Singalo's videos ever play. One
// that was told to close and still runs after kCloseGraceMs is killed. None
// outlives Singalo: the system ends them when Singalo ends in any way, and
// those left when the owner goes are ended then.
//
// Everything here runs on the user-interface thread; nothing waits.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/event_loop.h"
#include "platform/messages/message_bus.h"
#include "platform/system/processes.h"
#include "shared/protocol/command_lines.h"

namespace qb::singalo {

class KinoluxOwner {
public:
    static constexpr int kCloseGraceMs = 2000;

    KinoluxOwner(Processes& processes, MessageBus& messages, EventLoop& loop);
    ~KinoluxOwner();
    KinoluxOwner(const KinoluxOwner&) = delete;
    KinoluxOwner& operator=(const KinoluxOwner&) = delete;

    // Ends the current Kinolux (as stop()) and starts the new one.
    void start(const protocol::CommandLine& commandLine);
    // Ends the current Kinolux; nothing when there is none.
    void stop();
    // The current Kinolux's process id; 0 when there is none.
    long pid() const { return current_ ? current_->pid() : 0; }
    // Whether a message from process senderPid is the current Kinolux's.
    bool fromCurrent(long senderPid) const { return senderPid != 0 && senderPid == pid(); }
    // The current Kinolux's window; 0 while it has none (yet, or any more).
    WindowHandle window();
    // Post to the current Kinolux's window; false when it has none.
    bool post(std::uint32_t code, std::int32_t lParam);
    // Started Kinolux processes that still run (the current one and those
    // that are closing).
    int running();

private:
    struct Closing {
        std::unique_ptr<OwnedProcess> process;
        std::int64_t killAtMs = 0;
    };
    void sweep();

    Processes& processes_;
    MessageBus& messages_;
    EventLoop& loop_;
    std::unique_ptr<OwnedProcess> current_;
    std::vector<Closing> closing_;
    EventLoop::TimerId sweepTimer_ = 0;  // runs while closing_ is not empty
};

}  // namespace qb::singalo
