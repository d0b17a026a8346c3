#pragma once
// The window's events while the background analyser works through a library
// of many short titles (see event_wait.cpp).

#include <string>

namespace qb::bench {

// Runs the case in dir (which it fills and leaves); prints its table. False
// when the titles could not be made.
bool runEventWait(const std::string& dir, int titles);

}  // namespace qb::bench
