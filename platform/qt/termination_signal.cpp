#include "platform/qt/termination_signal.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cassert>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qb {

namespace {
int g_pipe[2] = {-1, -1};

// User-interface thread only.
bool g_requested = false;
bool g_actionPending = false;             // the action waits for the open modal loops to return
std::function<void()> g_action;
QPointer<QObject> g_parent;
std::vector<ModalLoopGuard*> g_guards;  // open modal loops, innermost last

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = write(g_pipe[1], &c, 1);
}

void runAction() {
    if (g_action) g_action();
}

void takeRequest() {
    g_requested = true;
    if (g_guards.empty()) {
        runAction();
        return;
    }
    g_actionPending = true;
    endModalLoops();
}
}  // namespace

bool terminationRequested() { return g_requested; }

ModalLoopGuard::ModalLoopGuard(std::function<void()> end) : end_(std::move(end)) { g_guards.push_back(this); }

ModalLoopGuard::~ModalLoopGuard() {
    assert(!g_guards.empty() && g_guards.back() == this && "modal loops end in stack order");
    g_guards.erase(std::remove(g_guards.begin(), g_guards.end(), this), g_guards.end());
    if (g_guards.empty() && g_actionPending) {
        g_actionPending = false;
        // From the program's loop, once the handler that waited for the
        // dialog has returned.
        if (g_parent) QTimer::singleShot(0, g_parent.data(), runAction);
    }
}

void endModalLoops() {
    // A copy: ending a loop may not remove its guard at once, but must not
    // invalidate the walk either.
    const std::vector<ModalLoopGuard*> open = g_guards;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->end_) (*it)->end_();
}

void onTerminationSignal(QObject& parent, std::function<void()> action) {
    if (g_pipe[0] >= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
    g_action = std::move(action);
    g_parent = &parent;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, &parent);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char c;
        [[maybe_unused]] const auto n = read(g_pipe[0], &c, 1);
        takeRequest();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

}  // namespace qb
