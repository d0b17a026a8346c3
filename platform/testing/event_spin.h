#pragma once
// Waiting in a test that lets the test process's own Qt events run
// meanwhile: its message sockets, its child processes, its timers.

#include <functional>

namespace qb::testing {

// Runs this process's events for ms milliseconds, in steps of a few.
void spin(int ms);
// Spins until done() is true or ms have passed; done()'s last answer.
bool spinUntil(const std::function<bool()>& done, int ms);

}  // namespace qb::testing
