/*
 * Keeps windows in a map from handle to caption and shared handler. Posts go through loop_.post
 * and look the window up again when they run. Sends call the handler directly on the caller's
 * stack and return at once.
 */
#include "platform/messages/local_message_bus.h"

#include "platform/core/event_loop.h"
#include "platform/messages/wire_frame.h"

#include <unistd.h>

namespace qb {

LocalMessageBus::LocalMessageBus(EventLoop& loop) : loop_(loop) {}

WindowHandle LocalMessageBus::registerWindow(const std::string& caption, Handler handler) {
    // next_ only increases, so the handle of an unregistered window is never given out again.
    const WindowHandle h = next_++;
    // The handler is held by shared_ptr so that a call can take its own copy, which keeps the
    // handler alive if it unregisters its own window while it runs.
    windows_[h] = Window{caption, std::make_shared<Handler>(std::move(handler))};
    return h;
}

void LocalMessageBus::unregisterWindow(WindowHandle window) { windows_.erase(window); }

WindowHandle LocalMessageBus::findWindow(const std::string& caption) {
    // Handles grow, so the last match is the newest window.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if (it->second.caption == caption) return it->first;
    return 0;
}

bool LocalMessageBus::postMessage(WindowHandle to, std::uint32_t wParam, std::int32_t lParam) {
    // Only checks that the window exists now; it may be gone by the time the queued message runs.
    if (!windows_.count(to)) return false;
    WindowMessage msg;
    msg.kind = MessageKind::PlayerCmd;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.senderPid = static_cast<long>(::getpid());
    loop_.post([this, to, msg] {
        // A window closed meanwhile takes nothing more.
        auto w = windows_.find(to);
        if (w == windows_.end()) return;
        // This copy keeps the handler alive even if the handler erases its own window from
        // windows_.
        const std::shared_ptr<Handler> handler = w->second.handler;
        (*handler)(msg);
    });
    return true;
}

std::int32_t LocalMessageBus::sendMessage(WindowHandle to, std::uint32_t wParam, std::int32_t lParam) {
    auto w = windows_.find(to);
    // An unknown window gives 0, the same value a handler may return on purpose.
    if (w == windows_.end()) return 0;
    WindowMessage msg;
    msg.kind = MessageKind::PlayerCmd;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.synchronous = true;
    msg.senderPid = static_cast<long>(::getpid());
    const std::shared_ptr<Handler> handler = w->second.handler;
    return (*handler)(msg);
}

bool LocalMessageBus::sendCopyData(WindowHandle to, WindowHandle from, std::string_view text) {
    auto w = windows_.find(to);
    if (w == windows_.end()) return false;
    WindowMessage msg;
    msg.kind = MessageKind::CopyData;
    msg.wParam = from;
    // Cuts the text the way the socket transport cuts it, so tests see the same truncation.
    msg.text = messages::copyDataText(text);
    msg.synchronous = true;
    msg.senderPid = static_cast<long>(::getpid());
    const std::shared_ptr<Handler> handler = w->second.handler;
    (*handler)(msg);
    return true;
}

}  // namespace qb
