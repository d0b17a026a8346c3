/*
 * Keeps settings keys as .reg files in one folder, by default the Quillbrook folder under the XDG
 * config home. A key's last backslash segment names its file, and sections inside the file tell
 * apart keys that share it. readKey parses the file and returns the matching section's values.
 * writeValues takes an flock on a sibling .lock file, reads the current text, changes only the
 * given values, writes a temporary file, fsyncs it, renames it over the target and fsyncs the
 * folder.
 */
#include "platform/settings/reg_file_store.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/text.h"
#include "platform/settings/reg_format.h"

namespace qb {

namespace fs = std::filesystem;

namespace {

// HOME wins when set and non-empty, else the passwd entry. An empty result makes defaultFolder
// give "/.config/Quillbrook".
std::string homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// An open descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // fd_ is set to -1 first so the destructor never closes the descriptor twice. The result
    // reports close errors, which writeValues counts as a failed write.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// write may store only part of the data, so it loops until all is written; EINTR is retried and
// any other error fails.
bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Blocks until the lock is granted; only an interrupted wait is retried.
bool lockExclusive(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Parent folders get default permissions and the last folder 0700. EEXIST is tolerated because
// another process may create it at the same time, and the final check catches a non-folder of that
// name.
bool makeFolder(const std::string& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    const fs::path p(folder);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return fs::is_directory(folder, ec);
}

// The section of key in the parsed file, or nullptr.
const reg::Section* sectionOf(const std::vector<reg::Section>& sections, const std::string& key) {
    // The first section whose name matches reg::sameName wins.
    for (auto& s : sections) {
        if (reg::sameName(s.key, key)) return &s;
    }
    return nullptr;
}

}  // namespace

RegFileStore::RegFileStore() : folder_(defaultFolder()) {}

RegFileStore::RegFileStore(std::string folder) : folder_(std::move(folder)) {}

std::string RegFileStore::defaultFolder() {
    std::string base;
    // A relative value is invalid by the XDG rules and is ignored.
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && c[0] == '/') {
        base = c;
    } else {
        base = homeFolder() + "/.config";
    }
    return base + "/Quillbrook";
}

// For example "Software\\Quillbrook\\Player" gives folder_ + "/Player.reg". An empty segment, ".",
// "..", a '/' or a control character gives an empty path, which both readers and writers treat as
// failure.
std::string RegFileStore::fileFor(const std::string& key) const {
    const std::size_t cut = key.find_last_of('\\');
    const std::string last = cut == std::string::npos ? key : key.substr(cut + 1);
    if (last.empty() || last == "." || last == "..") return {};
    for (unsigned char c : last) {
        if (c == '/' || c < 0x20 || c == 0x7f) return {};
    }
    return folder_ + "/" + last + ".reg";
}

std::optional<RegValues> RegFileStore::readKey(const std::string& key) {
    const std::string path = fileFor(key);
    std::string text;
    if (path.empty() || !text::readFile(path, text)) return std::nullopt;
    auto sections = reg::parse(text);
    // A file without the key's section answers like a missing file.
    if (const reg::Section* s = sectionOf(sections, key)) return s->values;
    return std::nullopt;
}

bool RegFileStore::writeValues(const std::string& key, const RegValues& values) {
    const std::string path = fileFor(key);
    // The key is checked before any folder or file is touched.
    if (path.empty() || key.find_first_of("[]\r\n") != std::string::npos) return false;
    if (!makeFolder(folder_)) return false;

    // The lock is on its own file because the data file is swapped by rename, which would leave a
    // lock on it holding the old file. The lock lasts until `lock` is destroyed on return.
    Fd lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.ok() || !lockExclusive(lock.get())) return false;

    // A file kept elsewhere behind a symbolic link is replaced at its target,
    // so that the link stays.
    std::string target = path;
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        const fs::path real = fs::canonical(path, ec);
        if (ec) return false;
        target = real.string();
    }

    std::string text;
    // A file that does not exist leaves text empty, so the key starts a new file.
    if (!text::readFile(target, text) && fs::exists(fs::symlink_status(target, ec)))
        return false;  // there but unreadable: never overwrite what we cannot keep
    // Only the lines of these values change; everything else stays as it is.
    const std::string content = reg::update(text, key, values);

    // The temporary file sits next to the target so that the rename stays within one file system;
    // mkostemp replaces the X's.
    std::string temp = target + ".XXXXXX";
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (!out.ok()) return false;
    // Write, fsync and close must each succeed, in this order, before the rename is tried.
    const bool written = writeAll(out.get(), content) && ::fsync(out.get()) == 0 && out.close();
    // On failure only the temporary file is removed, and the target keeps its old content.
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const std::string dir = fs::path(target).parent_path().string();
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failed folder fsync is ignored; the write still counts as done.
    if (d.ok()) ::fsync(d.get());
    return true;
}

}  // namespace qb
