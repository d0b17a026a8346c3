/*
 * Finds the user's data, documents, music and download folders and the working directory by the
 * XDG rules, reading the environment, the password database and user-dirs.dirs again on each call.
 * userDir first tries an absolute XDG_<name>_DIR variable. Then it takes the line that
 * parseUserDir picks from user-dirs.dirs, and last a folder named fallback below home. home()
 * comes from an absolute HOME, else the password entry. Trailing slashes are dropped from every
 * result except a lone "/".
 */
#include "platform/system/xdg_known_folders.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

#include "platform/core/text.h"

namespace qb {

namespace fs = std::filesystem;

namespace {

// A relative or empty HOME is passed over for the password entry; nullopt when neither is an
// absolute path.
std::optional<std::string> home() {
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') return std::string(h);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return std::string(pw->pw_dir);
    return std::nullopt;
}

// An XDG variable that holds an absolute path.
std::optional<std::string> absoluteEnv(const char* name) {
    if (const char* v = std::getenv(name); v && v[0] == '/') return std::string(v);
    return std::nullopt;
}

// One slash always stays, so "/" stays "/" while "/a/b//" becomes "/a/b".
std::string withoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

std::optional<std::string> XdgKnownFolders::parseUserDir(const std::string& fileText, const std::string& name,
                                                         const std::string& homeDir) {
    const std::string prefix = "XDG_" + name + "_DIR=";
    std::optional<std::string> found;
    for (const std::string& raw : text::splitLines(fileText)) {
        std::string_view line = raw;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.substr(0, prefix.size()) != prefix) continue;
        line.remove_prefix(prefix.size());
        // There must be the opening quote and at least one more character; unquoted values are
        // skipped.
        if (line.size() < 2 || line.front() != '"') continue;
        line.remove_prefix(1);
        std::string value;
        bool closed = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') {
                closed = true;
                break;
            }
            // A backslash takes the next character literally, so \" adds a quote without closing
            // the value; a backslash at the very end is kept as it is.
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value += line[i];
        }
        if (!closed) continue;
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            // substr(5) drops "$HOME": with homeDir "/home/u", "$HOME/Musik" gives "/home/u/Musik"
            // and "$HOME" alone gives "/home/u".
            value = homeDir + value.substr(5);
        } else if (!value.starts_with("/")) {
            continue;
        }
        found = withoutTrailingSlash(value);  // the last line of a name counts
    }
    return found;
}

std::optional<std::string> XdgKnownFolders::userDir(const std::string& name, const std::string& fallback) {
    if (auto v = absoluteEnv(("XDG_" + name + "_DIR").c_str())) return withoutTrailingSlash(*v);
    const auto h = home();
    if (!h) return std::nullopt;
    // Reached only when the variable is absent or relative; a home that cannot be found has
    // already ended the search.
    const std::string config = absoluteEnv("XDG_CONFIG_HOME").value_or(*h + "/.config");
    std::string content;
    if (text::readFile(config + "/user-dirs.dirs", content)) {
        if (auto v = parseUserDir(content, name, *h)) return v;
    }
    return *h + "/" + fallback;
}

std::optional<std::string> XdgKnownFolders::localAppData() {
    if (auto v = absoluteEnv("XDG_DATA_HOME")) return withoutTrailingSlash(*v);
    if (auto h = home()) return *h + "/.local/share";
    return std::nullopt;
}

std::optional<std::string> XdgKnownFolders::documents() { return userDir("DOCUMENTS", "Documents"); }

std::optional<std::string> XdgKnownFolders::musicLocation() { return userDir("MUSIC", "Music"); }

std::optional<std::string> XdgKnownFolders::music() {
    auto dir = musicLocation();
    std::error_code ec;
    // A failing check sets ec and counts as no folder, so music() gives nullopt; a location that
    // cannot be determined stays nullopt.
    if (dir && !fs::is_directory(*dir, ec)) return std::nullopt;
    return dir;
}

std::optional<std::string> XdgKnownFolders::downloads() { return userDir("DOWNLOAD", "Downloads"); }

std::string XdgKnownFolders::currentDirectory() {
    std::error_code ec;
    auto p = fs::current_path(ec);
    // An empty string when the working directory cannot be read.
    return ec ? std::string() : p.string();
}

}  // namespace qb
