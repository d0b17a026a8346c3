#include "platform/system/owned_process.h"

#include "platform/system/spawn.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb {

namespace {

// How long an owned child that is ended from outside gets to close by itself
// before it is killed.
constexpr int kTermGraceMs = 1000;
// How long, after that, the end of a killed one is waited for.
constexpr int kKillWaitMs = 200;

class ChildOfStarter final : public OwnedProcess {
public:
    explicit ChildOfStarter(pid_t pid) : pid_(pid), ended_(pid <= 0) {}
    ~ChildOfStarter() override {
        if (!running()) return;
        ::kill(pid_, SIGTERM);
        if (waitEnd(kTermGraceMs)) return;
        kill();
        waitEnd(kKillWaitMs);  // else the system's reaper takes it once we are gone
    }
    ChildOfStarter(const ChildOfStarter&) = delete;
    ChildOfStarter& operator=(const ChildOfStarter&) = delete;

    long pid() const override { return pid_ > 0 ? static_cast<long>(pid_) : 0; }

    bool running() override {
        if (ended_) return false;
        int status = 0;
        pid_t r;
        do r = ::waitpid(pid_, &status, WNOHANG);
        while (r < 0 && errno == EINTR);
        // ECHILD: reaped elsewhere (SIGCHLD ignored), so it has ended too.
        if (r == pid_ || (r < 0 && errno == ECHILD)) ended_ = true;
        return !ended_;
    }

    void kill() override {
        if (running()) ::kill(pid_, SIGKILL);
        running();  // reaped now when it is gone already
    }

private:
    // True once it has ended, waiting at most ms.
    bool waitEnd(int ms) {
        for (int waited = 0; running(); waited += 10) {
            if (waited >= ms) return false;
            const timespec tick{0, 10'000'000};
            ::nanosleep(&tick, nullptr);
        }
        return true;
    }

    pid_t pid_;
    bool ended_;
};

}  // namespace

std::unique_ptr<OwnedProcess> startOwnedProcess(const std::string& path, const std::vector<std::string>& args) {
    if (path.empty()) return std::make_unique<ChildOfStarter>(0);
    // Everything the child needs is made before the fork (the arguments as
    // bytes, spawn.h): between fork and exec only calls that are safe in a
    // signal handler may run.
    const ExecImage image(path, args);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The starter may have ended between the fork and the line above.
        if (::getppid() != parent) ::_exit(127);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &dfl, nullptr);
        ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
        ::execve(image.path(), image.argv(), image.envp());
        ::_exit(127);
    }
    return std::make_unique<ChildOfStarter>(pid < 0 ? 0 : pid);
}

}  // namespace qb
