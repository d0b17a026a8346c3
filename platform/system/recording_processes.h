#pragma once
// Processes for tests: records every start instead of starting anything (an
// owned start too: its child runs, as this process, until it is killed);
// every program is there except those listed in missing. A run() child ends
// at once with the exit code and output given in runResult.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/system/processes.h"

namespace qb {

class RecordingProcesses final : public Processes {
public:
    struct Start {
        std::string program;
        std::vector<std::string> args;
        bool operator==(const Start&) const = default;
    };
    struct Run {
        std::string program;
        std::vector<std::string> args;
        Environment env;
        bool operator==(const Run&) const = default;
    };
    struct RunResult {
        int exitCode = 0;  // -1: killed
        std::string output;
    };

    void start(const std::string& program, const std::vector<std::string>& args) override {
        starts.push_back(Start{program, args});
    }
    std::unique_ptr<OwnedProcess> startOwned(const std::string& program,
                                             const std::vector<std::string>& args) override {
        starts.push_back(Start{program, args});
        return std::make_unique<Owned>();
    }
    bool canStart(const std::string& program) const override { return !missing.contains(program); }
    std::unique_ptr<ChildProcess> run(const std::string& program, const std::vector<std::string>& args,
                                      const Environment& env = {}) override {
        runs.push_back(Run{program, args, env});
        return std::make_unique<Child>(canStart(program), runResult);
    }

    std::set<std::string> missing;  // programs this machine does not have
    RunResult runResult;            // how every run() child ends

    std::vector<Start> starts;
    std::vector<Run> runs;

private:
    // Stands for a program of this very process: it runs until killed.
    class Owned final : public OwnedProcess {
    public:
        long pid() const override { return static_cast<long>(::getpid()); }
        bool running() override { return running_; }
        void kill() override { running_ = false; }

    private:
        bool running_ = true;
    };
    class Child final : public ChildProcess {
    public:
        Child(bool started, RunResult r) : started_(started), result_(std::move(r)) {}
        bool started() const override { return started_; }
        bool waitFinished(int) override { return true; }
        bool succeeded() const override { return started_ && result_.exitCode == 0; }
        int exitCode() const override { return started_ ? result_.exitCode : -1; }
        std::string output() override { return started_ ? result_.output : std::string(); }
        void kill() override {}

    private:
        bool started_;
        RunResult result_;
    };
};

}  // namespace qb
