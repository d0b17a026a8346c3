#pragma once
// Starting a program with its arguments and environment as bytes: a path
// that is not UTF-8 (a Latin-1 "Caf\xE9.mp4" from an old stick) reaches the
// program byte for byte. No shell, no quoting, no conversion.
//
// Used from one thread: the one that starts the program watches it.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "platform/system/processes.h"

namespace qb {

// The arguments and environment laid out as execve wants them, made before
// any fork so that the child only calls functions that are safe after fork.
class ExecImage {
public:
    // path: the executable; argv[0] is the path; env goes on top of the
    // starter's own environment (a name given replaces the starter's value).
    ExecImage(std::string path, const std::vector<std::string>& args, const Processes::Environment& env = {});
    ExecImage(const ExecImage&) = delete;
    ExecImage& operator=(const ExecImage&) = delete;

    const char* path() const { return strings_.front().c_str(); }
    char* const* argv() const { return argv_.data(); }
    char* const* envp() const { return envp_.data(); }

private:
    std::vector<std::string> strings_;  // path, arguments, then "NAME=value" entries
    std::vector<char*> argv_, envp_;    // point into strings_, each ends with nullptr
};

// Starts the program detached: a grandchild in a session of its own, so that
// the starter has no child to reap and the program outlives it. False when
// it could not be started (the program's own exec failing is not seen).
bool spawnDetached(const ExecImage& image);

// A child whose standard output and error go, merged, into a pipe that is
// gathered as it comes; standard input is /dev/null. It is killed when the
// object goes while it still runs.
class SpawnedChild final : public ChildProcess {
public:
    SpawnedChild() = default;  // a program that never started
    explicit SpawnedChild(const ExecImage& image);
    ~SpawnedChild() override;

    bool started() const override { return pid_ > 0; }
    bool waitFinished(int ms) override;
    bool succeeded() const override { return ended_ && started() && exitCode_ == 0; }
    int exitCode() const override { return ended_ ? exitCode_ : -1; }
    std::string output() override;
    void kill() override;

private:
    void gather();  // reads what the pipe holds now, without waiting
    bool reap(int flags);

    pid_t pid_ = -1;
    int out_ = -1;  // read end of the output pipe; -1 once closed
    bool ended_ = true;
    int exitCode_ = -1;  // -1: killed by a signal, or never started
    std::string output_;
};

}  // namespace qb
