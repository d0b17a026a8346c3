#pragma once
// A child process that never outlives its starter: started with fork and
// exec (the arguments go to the program byte for byte), with the system asked
// to send it SIGTERM when the starter ends, however that happens. Its end is
// reaped by whoever asks running() (a zombie stays only until then).

#include <memory>
#include <string>
#include <vector>

#include "platform/system/processes.h"

namespace qb {

// Start the executable at path (no search) with args. The child keeps the
// starter's standard input and output; every other descriptor closes on exec.
std::unique_ptr<OwnedProcess> startOwnedProcess(const std::string& path, const std::vector<std::string>& args);

}  // namespace qb
