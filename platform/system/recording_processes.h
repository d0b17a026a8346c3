#pragma once
// Processes for tests: records every start instead of starting anything;
// every program is there except those listed in missing.

#include <set>
#include <string>
#include <vector>

#include "platform/system/processes.h"

namespace qb {

class RecordingProcesses final : public Processes {
public:
    struct Start {
        std::string program;
        std::vector<std::string> args;
        bool operator==(const Start&) const = default;
    };

    void start(const std::string& program, const std::vector<std::string>& args) override {
        starts.push_back(Start{program, args});
    }
    bool canStart(const std::string& program) const override { return !missing.contains(program); }

    std::set<std::string> missing;  // programs this machine does not have

    std::vector<Start> starts;
};

}  // namespace qb
