#pragma once
// The end of the desktop session (SIGTERM, SIGINT) reaching a program's Qt
// loop: the signal handler only writes one byte into a socket pair; the
// program's action then runs on the user-interface thread.

#include <functional>

class QObject;

namespace qb {

// Installs the handlers once per process; action runs on the loop for every
// signal that arrives. parent owns the notifier.
void onTerminationSignal(QObject& parent, std::function<void()> action);

}  // namespace qb
