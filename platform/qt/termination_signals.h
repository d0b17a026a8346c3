#pragma once
// SIGTERM and SIGINT turned into a call on the user-interface thread (the
// desktop session ends, or someone ends the program): the handler only writes
// a byte into a socket pair; the loop reads it and runs fn.

#include <functional>

class QObject;

namespace qb {

// Once per program; the notifier lives as long as parent.
void onTerminationSignal(QObject* parent, std::function<void()> fn);

}  // namespace qb
