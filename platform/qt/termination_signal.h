#pragma once
// The end of the desktop session (SIGTERM, SIGINT) reaching a program's Qt
// loop: the signal handler only writes one byte into a socket pair; the
// program's action then runs on the user-interface thread.
//
// A request ends the program whatever dialog is open. Every modal loop of
// the programs (message boxes, file, font and colour dialogs, modal forms)
// runs inside a ModalLoopGuard; the request ends each open one with its
// cancel answer ("Nein" for a question, so nothing is destroyed on the way
// out), and the action runs once the last of them has returned, from the
// program's own loop, never inside a handler that waits for a dialog. From
// the request on, a dialog is not shown any more: it gets its cancel answer
// at once (terminationRequested()).
//
// Everything here belongs to the user-interface thread, apart from the
// signal handler, which only writes to the socket.

#include <functional>

class QObject;

namespace qb {

// Installs the handlers once per process; action runs on the loop for every
// signal that arrives. parent owns the notifier.
void onTerminationSignal(QObject& parent, std::function<void()> action);

// True once a termination signal has been taken from the socket.
bool terminationRequested();

// Held by a modal loop while it runs; end() makes that loop return with its
// cancel answer. Guards nest (a box over a dialog); they are made and
// destroyed in stack order.
class ModalLoopGuard {
public:
    explicit ModalLoopGuard(std::function<void()> end);
    ~ModalLoopGuard();
    ModalLoopGuard(const ModalLoopGuard&) = delete;
    ModalLoopGuard& operator=(const ModalLoopGuard&) = delete;

private:
    std::function<void()> end_;
    friend void endModalLoops();
};

// Ends every open modal loop (as a termination request does).
void endModalLoops();

}  // namespace qb
