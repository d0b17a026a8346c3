/*
 * Mounts throwaway disks for the save tests and reports why a disk could not be made instead of
 * failing. Both kinds first move the process into a mount namespace of its own through
 * privateMounts. That step runs once, and its reason string becomes the failure of every later
 * disk. SmallDisk mounts a sized tmpfs directly. FatStick formats an image with mkfs.fat and runs
 * fusefat as a child, polling until the folder reports a FUSE file system. Each destructor undoes
 * only what its constructor managed to set up.
 */
#include "tagsmith/tests/test_disks.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qb::tagsmith::testing {

namespace {

// statfs reports this f_type for a FUSE mount; the wait loop compares against it to tell fusefat's
// mount from the plain folder beneath.
constexpr long kFuseMagic = 0x65735546;

// A mount namespace of this process's own, made once: "" or why not.
const std::string& privateMounts() {
    // A function-local static: the namespace is entered only on the first call, and every later
    // call returns the same reason, which is empty on success.
    static const std::string why = [] {
        if (::geteuid() != 0) return std::string("mounting needs root");
        if (::unshare(CLONE_NEWNS) != 0) return "no mount namespace of its own: " + std::string(std::strerror(errno));
        // Marks every existing mount private, recursively, so the tmpfs and FUSE mounts made later
        // do not propagate out of this namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "mounts not private: " + std::string(std::strerror(errno));
        return std::string();
    }();
    return why;
}

// The program found on PATH, or "".
std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    // Walks each colon-separated entry, including the one after the last colon; an empty entry
    // yields a candidate rooted at /. Example: PATH /a:/b tries /a/name, then /b/name.
    for (std::size_t at = 0; at <= all.size();) {
        const std::size_t end = std::min(all.find(':', at), all.size());
        const std::string candidate = all.substr(at, end - at) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    // The sbin folders are tried only when no PATH entry holds an executable of that name.
    for (const char* dir : {"/usr/sbin/", "/sbin/"}) {
        const std::string candidate = dir + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Starts program with args, output to /dev/null; the child's id or -1.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, bool dieWithParent) {
    // argv points into program and args, which outlive the fork, and ends with the null entry that
    // execv requires.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // With dieWithParent set, the child gets SIGTERM when the test process dies, so a FUSE
        // driver does not outlive it.
        if (dieWithParent) ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // In the parent this is the child's id, or -1 when fork failed. A failed exec shows only as
    // the child's exit status 127.
    return pid;
}

bool runs(const std::string& program, const std::vector<std::string>& args) {
    const pid_t pid = spawn(program, args, false);
    int status = 0;
    // True only for a child that was started, was reaped, and exited normally with status 0. A
    // signal or a failed exec counts as false.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

SmallDisk::SmallDisk(const std::string& at, long long bytes) : at_(at), why_(privateMounts()) {
    // Without a private namespace nothing is mounted; why_ stays non-empty, so the destructor does
    // nothing.
    if (!why_.empty()) return;
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        why_ = "tmpfs not mounted: " + std::string(std::strerror(errno));
}

SmallDisk::~SmallDisk() {
    // A lazy detach unmounts even while files on the disk are still open.
    if (why_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
}

FatStick::FatStick(const std::string& image, const std::string& at) : at_(at) {
    struct stat dev {};
    // Checked before the namespace step, so a system without /dev/fuse reports that rather than a
    // namespace reason.
    if (::stat("/dev/fuse", &dev) != 0) {
        why_ = "/dev/fuse missing";
        return;
    }
    why_ = privateMounts();
    if (!why_.empty()) return;
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        why_ = "/dev/fuse not usable";
        return;
    }
    const std::string mkfs = onPath("mkfs.fat"), fusefat = onPath("fusefat");
    if (mkfs.empty() || fusefat.empty()) {
        why_ = "mkfs.fat (dosfstools) or fusefat not installed";
        return;
    }
    ::unlink(image.c_str());
    if (!runs(mkfs, {"-C", image, "32768"})) {  // 32 MB, as a stick formats it: FAT16
        why_ = "mkfs.fat failed";
        return;
    }
    // In the foreground, as a child: it ends when it is unmounted, or with the test.
    driver_ = spawn(fusefat, {"-f", "-o", "rw+", image, at}, true);
    // Polls for up to 250 × 20 ms, which is five seconds. It stops early when fusefat has already
    // exited, since the mount can then never appear.
    for (int i = 0; i < 250; ++i) {
        struct statfs fs {};
        if (::statfs(at.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == kFuseMagic) return;
        int status = 0;
        if (driver_ > 0 && ::waitpid(driver_, &status, WNOHANG) == driver_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    why_ = "fusefat did not mount the image";
    // The driver is killed and reaped so no child process is left behind. driver_ = -1 then tells
    // the destructor there is nothing to unmount.
    if (driver_ > 0) {
        ::kill(driver_, SIGKILL);
        ::waitpid(driver_, nullptr, 0);
    }
    driver_ = -1;
}

FatStick::~FatStick() {
    if (driver_ <= 0) return;
    // A plain unmount lets fusefat finish its writes and exit; if the mount is busy, a lazy detach
    // is used instead.
    if (::umount2(at_.c_str(), 0) != 0) ::umount2(at_.c_str(), MNT_DETACH);
    // Waits up to five seconds for the driver to exit by itself before killing it.
    for (int i = 0; i < 250; ++i) {
        if (::waitpid(driver_, nullptr, WNOHANG) == driver_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(driver_, SIGKILL);
    ::waitpid(driver_, nullptr, 0);
}

}  // namespace qb::tagsmith::testing
