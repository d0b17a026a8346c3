#pragma once
// The user's known folders: local application data, documents, music and
// downloads (the XDG user folders, see XdgKnownFolders). nullopt means the value is missing: the folder cannot be
// determined (for music also: it does not exist, see XdgKnownFolders).

#include <optional>
#include <string>

namespace qb {

class KnownFolders {
public:
    virtual ~KnownFolders() = default;
    virtual std::optional<std::string> localAppData() = 0;
    virtual std::optional<std::string> documents() = 0;
    virtual std::optional<std::string> music() = 0;
    // Where the music folder is, whether it exists yet or not (a program
    // that puts music there makes it); where music() alone is known, that.
    virtual std::optional<std::string> musicLocation() { return music(); }
    virtual std::optional<std::string> downloads() = 0;
    // The process's working folder; empty when it cannot be determined.
    virtual std::string currentDirectory() = 0;
};

}  // namespace qb
