// Whether a folder holds music already (the demo library is made only where
// there is none).
#include "tools/demo_library/demo_library.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace qb::demo {

namespace fs = std::filesystem;

namespace {

// Compares the last four characters without regard to case, so "Song.MP3" counts as music; a name
// shorter than four characters never matches.
bool isMusicName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".mp3" || ext == ".wav";
}

bool walk(const fs::path& dir, std::set<std::pair<dev_t, ino_t>>& seen) {
    struct stat st {};
    // The device and inode pair marks each folder already entered, so a symlink loop or a folder
    // reached twice is searched only once; a folder that cannot be stat'ed counts as holding
    // nothing.
    if (::stat(dir.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return false;
    std::error_code ec;
    fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    if (ec) return false;
    // All files of a folder are checked before any subfolder is entered, so a music file near the
    // top ends the search early; folders whose names start with "." are never entered.
    std::vector<fs::path> folders;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error while iterating ends this folder's own scan, but the subfolders already
        // collected are still searched.
        if (ec) break;
        const std::string name = it->path().filename().string();
        std::error_code e;
        if (it->is_directory(e)) {
            if (!name.starts_with(".")) folders.push_back(it->path());
        } else if (it->is_regular_file(e) && isMusicName(name)) {
            return true;
        }
    }
    for (const fs::path& f : folders)
        if (walk(f, seen)) return true;
    return false;
}

}  // namespace

bool holdsMusic(const std::string& folder) {
    std::set<std::pair<dev_t, ino_t>> seen;
    return walk(folder, seen);
}

}  // namespace qb::demo
