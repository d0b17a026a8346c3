/*
 * Checks how the data folder and the playlist folder are derived from a known-folder value, and
 * what preparing them on disk does. Each path function appends its own sub-path to the value, and
 * falls back to its second argument when the value is missing or empty. The preparing call creates
 * both folders. It reports a first run only when the data folder was not there before.
 */
#include "tonello/library/library_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/temp_home.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

TEST(LibraryFolders, FoldersFromKnownFolderValues) {
    struct Case {
        std::optional<std::string> value;
        const char* data;
        const char* playlist;
    };
    // A trailing slash in the value gives no doubled separator. A missing or an empty value falls
    // back to the working folder for data and to the home folder for playlists.
    const Case cases[] = {
        {"/home/dj/.local/share", "/home/dj/.local/share/Quillbrook/Orvelia", "/home/dj/.local/share/Orvelia"},
        {"/home/dj/Dokumente/", "/home/dj/Dokumente/Quillbrook/Orvelia", "/home/dj/Dokumente/Orvelia"},
        {std::nullopt, "/work/cwd/Quillbrook/Orvelia", "/home/dj/Orvelia"},
        {std::string(), "/work/cwd/Quillbrook/Orvelia", "/home/dj/Orvelia"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dataFolderPath(c.value, "/work/cwd"), c.data);
        EXPECT_EQ(playlistFolderPath(c.value, "/home/dj"), c.playlist);
    }
}

TEST(LibraryFolders, CreatesBothAndTellsTheFirstRun) {
    const std::string base = testing::makeTempDir();
    const std::optional<std::string> appData = base + "/share", docs = base + "/Dokumente";
    const LibraryFolders first = prepareLibraryFolders(appData, docs);
    EXPECT_EQ(first.dataFolder, base + "/share/Quillbrook/Orvelia");
    EXPECT_EQ(first.playlistFolder, base + "/Dokumente/Orvelia");
    EXPECT_TRUE(first.firstRun);
    EXPECT_TRUE(fs::is_directory(first.dataFolder));
    EXPECT_TRUE(fs::is_directory(first.playlistFolder));

    // The data folder now exists, so a repeated call is no first run.
    EXPECT_FALSE(prepareLibraryFolders(appData, docs).firstRun);

    // Only the data folder decides the first run.
    fs::remove_all(first.playlistFolder);
    // The missing playlist folder is made again without turning this into a first run.
    const LibraryFolders again = prepareLibraryFolders(appData, docs);
    EXPECT_FALSE(again.firstRun);
    EXPECT_TRUE(fs::is_directory(again.playlistFolder));
}

}  // namespace
}  // namespace qb
