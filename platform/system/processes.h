#pragma once
// Starting another program of the suite (or an outside one) by name.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qb {

// A program started with Processes::run, to be watched until it ends. Owned
// and used by the one thread that started it.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    // Whether the program could be started at all.
    virtual bool started() const = 0;
    // Waits up to ms for the end; true once the program has ended (at once when
    // it never started). Call it again and again to watch it without blocking long.
    virtual bool waitFinished(int ms) = 0;
    // After the end: true when it ended by itself with exit code 0 (not killed,
    // not crashed, not missing).
    virtual bool succeeded() const = 0;
    // After the end: its exit code, or -1 when it was killed or never started.
    virtual int exitCode() const = 0;
    // Everything it wrote so far to standard output and standard error, in order.
    virtual std::string output() = 0;
    // Ends it at once (nothing when it has ended).
    virtual void kill() = 0;
};

// A program started with Processes::startOwned: a child of the starter that
// never outlives it. Owned and used by the one thread that started it.
class OwnedProcess {
public:
    // A child that still runs is ended: asked first, killed after a short wait.
    virtual ~OwnedProcess() = default;
    // Its process id; 0 when it could not be started.
    virtual long pid() const = 0;
    // Whether it still runs (one that ended is reaped here).
    virtual bool running() = 0;
    // Ends it at once, without a word to it. Does not wait: a process caught
    // in the kernel (a hung network share) ends when it gets out; running()
    // tells when.
    virtual void kill() = 0;
};

class Processes {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    virtual ~Processes() = default;
    // Start program with args as a new process with a normal window. The name
    // is looked for first in the starter's own folder, then on PATH. The result
    // is not checked: a program that cannot be started is simply not started.
    virtual void start(const std::string& program, const std::vector<std::string>& args) = 0;
    // Start program (found as start() finds it) with a normal window, as a
    // child the starter owns: the system ends it when the starter ends in any
    // way, and it is ended when the returned object goes. A program that cannot
    // be started gives a child whose pid() is 0 or that ends at once.
    virtual std::unique_ptr<OwnedProcess> startOwned(const std::string& program,
                                                     const std::vector<std::string>& args) = 0;
    // Whether start() would find the program (beside the starter or on PATH).
    virtual bool canStart(const std::string& program) const = 0;
    // Start program (found as start() finds it) without a window, as a child
    // to be watched: its output is collected, env is set on top of the
    // starter's environment. A missing program gives a child that never started.
    virtual std::unique_ptr<ChildProcess> run(const std::string& program, const std::vector<std::string>& args,
                                              const Environment& env = {}) = 0;
};

}  // namespace qb
