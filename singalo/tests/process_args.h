#pragma once
// Finding a running program by its name and first argument in /proc, and
// reading its arguments, as a test checks what another program was started
// with.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/text.h"

namespace qb::singalo::testing {

// The process id of a program called `name` whose first argument is
// `firstArg`; its arguments (without the program) go to `args`.
inline std::optional<int> programPid(const std::string& name, const std::string& firstArg,
                                     std::vector<std::string>& args) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        std::string cmd;
        if (!text::readFile(e.path().string() + "/cmdline", cmd)) continue;
        std::vector<std::string> parts;
        std::stringstream in(cmd);
        std::string part;
        while (std::getline(in, part, '\0')) parts.push_back(part);
        if (parts.size() < 2 || fs::path(parts[0]).filename() != name || parts[1] != firstArg) continue;
        args.assign(parts.begin() + 1, parts.end());
        return std::atoi(e.path().filename().c_str());
    }
    return std::nullopt;
}

}  // namespace qb::singalo::testing
