/*
 * Tests how the XDG folders are found: environment variables first, then user-dirs.dirs under the
 * config folder, then defaults under HOME. A fixed implementation for other tests is checked too.
 * EnvGuard sets variables for one test and restores them afterwards. The same XdgKnownFolders
 * object is queried after each change, so it must read the state afresh on every call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/system/fixed_known_folders.h"
#include "platform/system/xdg_known_folders.h"
#include "platform/testing/temp_home.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Sets or clears environment variables for one test and puts them back.
class EnvGuard {
public:
    void set(const char* name, const char* value) {
        // Only the first set() of a name saves its value, so the destructor restores what was
        // there before the test, not an intermediate value.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // nullopt marks a variable that was unset, so the destructor unsets it again.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvGuard() {
        for (const auto& [name, v] : saved_) {
            if (v) {
                setenv(name.c_str(), v->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(XdgKnownFolders, EnvironmentVariablesWin) {
    XdgKnownFolders f;
    // Expects these variables to be set in the environment the tests run in. Each getter returns
    // its variable unchanged.
    EXPECT_EQ(f.localAppData(), std::string(std::getenv("XDG_DATA_HOME")));
    EXPECT_EQ(f.documents(), std::string(std::getenv("XDG_DOCUMENTS_DIR")));
    EXPECT_EQ(f.music(), std::string(std::getenv("XDG_MUSIC_DIR")));
    EXPECT_EQ(f.downloads(), std::string(std::getenv("XDG_DOWNLOAD_DIR")));
    EXPECT_EQ(f.currentDirectory(), fs::current_path().string());
}

TEST(XdgKnownFolders, UserDirsFileThenDefaults) {
    const std::string home = testing::makeTempDir("home");
    EnvGuard env;
    env.set("HOME", home.c_str());
    env.set("XDG_CONFIG_HOME", nullptr);
    // A relative XDG_DATA_HOME is ignored, so the default below HOME applies.
    env.set("XDG_DATA_HOME", "relative/ignored");
    for (const char* v : {"XDG_DOCUMENTS_DIR", "XDG_MUSIC_DIR", "XDG_DOWNLOAD_DIR"}) env.set(v, nullptr);
    XdgKnownFolders f;

    // No user-dirs.dirs: the defaults; music only once its folder exists.
    EXPECT_EQ(f.localAppData(), home + "/.local/share");
    EXPECT_EQ(f.documents(), home + "/Documents");
    EXPECT_EQ(f.downloads(), home + "/Downloads");
    // music() is nullopt until the folder exists, while musicLocation() names it either way.
    EXPECT_EQ(f.music(), std::nullopt);
    EXPECT_EQ(f.musicLocation(), home + "/Music");  // where it is to be made
    fs::create_directories(home + "/Music");
    EXPECT_EQ(f.music(), home + "/Music");

    fs::create_directories(home + "/.config");
    {
        // The file holds a CRLF line end, a folder that is absent, and "$HOME/", which means the
        // home folder itself.
        std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\r\n"
                                                        << "XDG_MUSIC_DIR=\"/srv/nicht da\"\n"
                                                        << "XDG_DOWNLOAD_DIR=\"$HOME/\"\n";
    }
    EXPECT_EQ(f.documents(), home + "/Dokumente");
    EXPECT_EQ(f.downloads(), home);      // turned off: the home folder
    EXPECT_EQ(f.music(), std::nullopt);  // names a folder that is not there
    EXPECT_EQ(f.musicLocation(), "/srv/nicht da");

    // The file under $XDG_CONFIG_HOME counts, not the one under ~/.config.
    const std::string config = testing::makeTempDir("config");
    env.set("XDG_CONFIG_HOME", config.c_str());
    { std::ofstream(config + "/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Music\"\n"; }
    // The file under XDG_CONFIG_HOME names no documents folder, and the ~/.config file no longer
    // counts, so the default returns.
    EXPECT_EQ(f.documents(), home + "/Documents");
    EXPECT_EQ(f.music(), home + "/Music");

    env.set("XDG_DOCUMENTS_DIR", (home + "/Papiere/").c_str());
    // The variable wins over the file, and its trailing slash is dropped.
    EXPECT_EQ(f.documents(), home + "/Papiere");
}

TEST(XdgKnownFolders, ParsesUserDirLines) {
    const std::string text =
        "XDG_MUSIC_DIR=\"relative/Musik\"\n"  // not absolute: ignored
        "XDG_MUSIC_DIR=\"$HOMER/x\"\n"        // not $HOME
        "XDG_MUSIC_DIR=\"/unclosed\n"
        "XDG_MUSIC_DIR=unquoted\n"
        "#XDG_DOCUMENTS_DIR=\"/commented\"\n"
        "  XDG_DOCUMENTS_DIR=\"$HOME/Meine \\\"Dokumente\\\"\"\n"
        "XDG_DOWNLOAD_DIR=\"/first\"\n"
        "XDG_DOWNLOAD_DIR=\"/second/\"\n";
    // Every MUSIC line is malformed, so there is no value.
    EXPECT_EQ(XdgKnownFolders::parseUserDir(text, "MUSIC", "/home/dj"), std::nullopt);
    // Leading spaces are allowed, and \" inside the quotes becomes a quote.
    EXPECT_EQ(XdgKnownFolders::parseUserDir(text, "DOCUMENTS", "/home/dj"), "/home/dj/Meine \"Dokumente\"");
    // Of two valid lines the last one wins, with its trailing slash dropped.
    EXPECT_EQ(XdgKnownFolders::parseUserDir(text, "DOWNLOAD", "/home/dj"), "/second");
    EXPECT_EQ(XdgKnownFolders::parseUserDir(text, "PICTURES", "/home/dj"), std::nullopt);
}

TEST(FixedKnownFolders, GivesWhatTheTestSets) {
    FixedKnownFolders f;
    EXPECT_EQ(f.music(), std::nullopt);
    f.setMusic("/m");
    f.setCurrentDirectory("/cwd");
    EXPECT_EQ(f.music(), "/m");
    EXPECT_EQ(f.currentDirectory(), "/cwd");
}

}  // namespace
}  // namespace qb
