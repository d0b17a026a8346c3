/*
 * Keeps the Kinolux processes Singalo started. start replaces the current process; stop moves it
 * into closing_ after posting Close to its window, or kills it at once when no window takes the
 * post. A repeating sweep timer kills closing processes whose deadline has passed and drops those
 * that have ended, and it runs only while closing_ holds entries. window, post and running look
 * only at the processes held here, finding a window by caption and process id.
 */
#include "singalo/core/kinolux_owner.h"

#include <algorithm>
#include <cassert>

#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"

namespace qb::singalo {

namespace kcmd = protocol::kinolux_cmd;

namespace {
// Closing processes are checked every 100 ms, so a kill after the grace time comes at most about
// that much late.
constexpr int kSweepMs = 100;
}

KinoluxOwner::KinoluxOwner(Processes& processes, MessageBus& messages, EventLoop& loop)
    : processes_(processes), messages_(messages), loop_(loop) {}

KinoluxOwner::~KinoluxOwner() {
    if (sweepTimer_) loop_.stopTimer(sweepTimer_);
    // Each process that still runs is ended as it goes (OwnedProcess).
}

void KinoluxOwner::start(const protocol::CommandLine& commandLine) {
    stop();
    current_ = processes_.startOwned(commandLine.program, commandLine.args);
}

void KinoluxOwner::stop() {
    if (!current_) return;
    // current_ is emptied first, so window() and post() see no current process even when stop
    // returns early.
    std::unique_ptr<OwnedProcess> p = std::move(current_);
    if (!p->running()) return;
    const WindowHandle w = messages_.findWindowOf(protocol::caption::Kinolux, p->pid());
    std::int64_t killAt = loop_.monotonicMs() + kCloseGraceMs;
    if (!w || !messages_.postMessage(w, kcmd::Close, 0)) {
        // Not registered yet (its player still starting) or gone deaf: a
        // video that has not opened has nothing to close.
        p->kill();
        if (!p->running()) return;
        // 0 is never later than now, so each sweep kills it again until it has ended.
        killAt = 0;  // its end is reaped by the sweep
    }
    closing_.push_back(Closing{std::move(p), killAt});
    // The timer is started only once; sweep stops it when closing_ becomes empty.
    if (!sweepTimer_) sweepTimer_ = loop_.startTimer(kSweepMs, [this] { sweep(); });
}

void KinoluxOwner::sweep() {
    const std::int64_t now = loop_.monotonicMs();
    for (Closing& c : closing_)
        if (c.process->running() && now >= c.killAtMs) c.process->kill();
    // Erasing after the kills lets a process that ended on being killed leave in the same sweep.
    std::erase_if(closing_, [](Closing& c) { return !c.process->running(); });
    if (closing_.empty() && sweepTimer_) {
        loop_.stopTimer(sweepTimer_);
        sweepTimer_ = 0;
    }
}

WindowHandle KinoluxOwner::window() {
    // An ended current process yields 0 without asking the bus.
    if (!current_ || !current_->running()) return 0;
    return messages_.findWindowOf(protocol::caption::Kinolux, current_->pid());
}

bool KinoluxOwner::post(std::uint32_t code, std::int32_t lParam) {
    const WindowHandle w = window();
    return w != 0 && messages_.postMessage(w, code, lParam);
}

int KinoluxOwner::running() {
    int n = current_ && current_->running() ? 1 : 0;
    for (Closing& c : closing_) n += c.process->running() ? 1 : 0;
    return n;
}

}  // namespace qb::singalo
