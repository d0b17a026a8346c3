/*
 * Builds a program's path, arguments and environment as raw bytes before any fork, then starts the
 * program one of two ways: detached through a double fork, or as a watched child through
 * posix_spawn. ExecImage owns the strings and the nullptr-ended pointer arrays that both ways
 * read. SpawnedChild keeps pid_, out_, ended_ and exitCode_, which gather, reap and kill share.
 * waitFinished alternates between draining the nonblocking pipe and polling the child, while
 * output() and the destructor gather or kill on their own.
 */
#include "platform/system/spawn.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qb {

ExecImage::ExecImage(std::string path, const std::vector<std::string>& args, const Processes::Environment& env) {
    strings_.reserve(1 + args.size() + env.size() + 64);
    strings_.push_back(std::move(path));
    strings_.insert(strings_.end(), args.begin(), args.end());
    const std::size_t envStart = strings_.size();
    // Inherited entries come first, minus any whose name env also gives, and env's entries follow.
    // Example: environ has LANG=C and PATH=/bin, and env gives LANG=de; the result is PATH=/bin,
    // LANG=de.
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [k, v] : env) replaced = replaced || k == name;
        if (!replaced) strings_.emplace_back(entry);
    }
    for (const auto& [k, v] : env) {
        std::string entry = k;
        entry += '=';
        entry += v;
        strings_.push_back(std::move(entry));
    }
    // The pointers are taken once every string has its place.
    for (std::size_t i = 0; i < envStart; ++i) argv_.push_back(strings_[i].data());
    argv_.push_back(nullptr);
    for (std::size_t i = envStart; i < strings_.size(); ++i) envp_.push_back(strings_[i].data());
    envp_.push_back(nullptr);
}

bool spawnDetached(const ExecImage& image) {
    // Only functions that are safe after fork run in the children: the
    // image was laid out before.
    const pid_t middle = ::fork();
    if (middle < 0) return false;
    if (middle == 0) {
        ::setsid();
        // The grandchild lies in the middle's new session without leading it. Once the middle
        // exits, the grandchild is no child of the starter, which only ever reaps the middle.
        const pid_t program = ::fork();
        if (program == 0) {
            // Default signal handling and no blocked signal, whatever the starter set.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            ::execve(image.path(), image.argv(), image.envp());
            ::_exit(127);
        }
        ::_exit(program < 0 ? 1 : 0);
    }
    // The middle exits 0 when the second fork worked and 1 when it failed. The grandchild's exec
    // failure (exit 127) reaches no one.
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

SpawnedChild::SpawnedChild(const ExecImage& image) {
    int pipeEnds[2];
    // O_CLOEXEC keeps both original ends out of the program, which holds only the dup2 copies on 1
    // and 2. On failure pid_ stays -1 and ended_ stays true, so the child counts as never started.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    // The child starts with default signal handling, whatever the starter caught.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, image.path(), &actions, &attr, image.argv(), image.envp());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // The starter's write end is closed before this check, on success too. That way the read end
    // sees end of file once the program and its own children have closed theirs.
    if (rc != 0) {
        ::close(pipeEnds[0]);
        return;
    }
    pid_ = pid;
    out_ = pipeEnds[0];
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
    ended_ = false;
}

SpawnedChild::~SpawnedChild() {
    kill();
    if (out_ >= 0) ::close(out_);
}

void SpawnedChild::gather() {
    if (out_ < 0) return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n > 0) {
            output_.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {  // every writer has gone
            ::close(out_);
            out_ = -1;
        }
        return;  // EAGAIN: nothing more for now
    }
}

// Returns false only when WNOHANG finds the child still running. A waitpid error other than EINTR
// also counts as the end, with code -1, and so does death by a signal.
bool SpawnedChild::reap(int flags) {
    assert(pid_ > 0 && !ended_);
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid_, &status, flags)) < 0 && errno == EINTR) {}
    if (r == 0) return false;
    ended_ = true;
    exitCode_ = r > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

bool SpawnedChild::waitFinished(int ms) {
    if (ended_) return true;
    using Clock = std::chrono::steady_clock;
    // A negative ms counts as 0. The first gather and reap come before any deadline check, so
    // waitFinished(0) still sees a child that has already ended. With ms = 25 it waits at most 10,
    // 10 and then 5 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, ms));
    for (;;) {
        gather();
        if (reap(WNOHANG)) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // Wake for output, or at least every 10 ms to look for the end (the
        // pipe may stay open in a program the child started in turn).
        if (out_ >= 0) {
            pollfd p{out_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 10)));
        } else {
            ::usleep(static_cast<useconds_t>(std::min<long long>(left, 10)) * 1000);
        }
    }
    gather();
    return true;
}

std::string SpawnedChild::output() {
    gather();
    return output_;
}

// exitCode_ becomes -1 even if the child had exited on its own just before the signal. The
// blocking reap that follows leaves no zombie.
void SpawnedChild::kill() {
    if (ended_) return;
    ::kill(pid_, SIGKILL);
    reap(0);
    exitCode_ = -1;
    gather();
}

}  // namespace qb
