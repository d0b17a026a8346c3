#pragma once
// Probing that a reader does not wait on a FIFO that carries a file's name.
#include <functional>
#include <string>

namespace qb::testing {

// Makes a FIFO at path (nobody writes to it) and runs read on a worker thread;
// true when read returned within a few seconds. A read caught waiting is
// freed by opening the FIFO for writing, so that a failing test still ends.
bool returnsBesideFifo(const std::string& path, const std::function<void()>& read);

}  // namespace qb::testing
