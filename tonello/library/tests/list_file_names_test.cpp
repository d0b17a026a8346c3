/*
 * Checks the names of list files and how a folder of them is enumerated. A list name maps to
 * "Dateiliste<name>.dat", and its backup to the ".~dat" form. Recognition requires the exact
 * prefix and extension. Enumeration keeps only regular files, sorts them without regard to case,
 * and counts at most kMaxListFiles. A missing folder yields an empty result.
 */
#include "tonello/library/list_file_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/testing/temp_home.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Opening a binary output stream and dropping it at once creates an empty file, or truncates an
// existing one.
void touch(const std::string& path) { std::ofstream(path, std::ios::binary); }

TEST(ListFileNames, NamesForAListName) {
    EXPECT_EQ(listFileName("Rock"), "DateilisteRock.dat");
    EXPECT_EQ(listFileName(""), "Dateiliste.dat");
    EXPECT_EQ(listFileName("1_Schlager"), "Dateiliste1_Schlager.dat");
    EXPECT_EQ(listBackupFileName("Rock"), "DateilisteRock.~dat");
    EXPECT_EQ(listBackupFileName(""), "Dateiliste.~dat");

    struct Case {
        const char* name;
        bool isList;
    };
    // Both the prefix and the extension are compared with case, and a backup name never counts as
    // a list.
    for (const Case& c :
         {Case{"Dateiliste.dat", true}, Case{"DateilisteRock.dat", true}, Case{"DateilisteRock.~dat", false},
          Case{"dateilisteRock.dat", false}, Case{"DateilisteRock.DAT", false}, Case{"Dateiliste.da", false},
          Case{"XDateiliste.dat", false}, Case{"Dateiliste", false}})
        EXPECT_EQ(isListFileName(c.name), c.isList) << c.name;
}

TEST(ListFileNames, EnumerationSortsWithoutCaseAndIgnoresOtherNames) {
    const std::string dir = testing::makeTempDir();
    for (const char* name :
         {"DateilisteZouk.dat", "Dateilisteabba.dat", "DateilisteRock.dat", "Dateiliste.dat", "DateilisteROCK.dat",
          "Dateiliste\xC3\x84rzte.dat", "DateilisteRock.~dat", "dateilistepunk.dat", "Playlist.txt", "Play1.mp3"})
        touch(dir + "/" + name);
    fs::create_directory(dir + "/DateilisteOrdner.dat");  // a folder is no list file

    // ROCK and Rock are equal without case, so their bytes decide: 'O' (0x4F) comes before 'o'
    // (0x6F). The name starting with byte 0xC3 sorts after every ASCII letter.
    const std::vector<std::string> want = {"Dateiliste.dat",     "Dateilisteabba.dat", "DateilisteROCK.dat",
                                           "DateilisteRock.dat", "DateilisteZouk.dat", "Dateiliste\xC3\x84rzte.dat"};
    EXPECT_EQ(enumerateListFiles(dir), want);

    // The preview sees "*.dat": the same pages once the folder holds only list
    // files with that extension.
    fs::remove(dir + "/dateilistepunk.dat");
    EXPECT_EQ(enumerateDatFiles(dir), want);

    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(enumerateListFiles(dir + "/fehlt").empty());
    EXPECT_TRUE(enumerateDatFiles(dir + "/fehlt").empty());
}

TEST(ListFileNames, AtMostHundredListFilesCount) {
    const std::string dir = testing::makeTempDir();
    char name[64];
    // Creating the files in reverse shows the order comes from sorting. Of the 105 files, only the
    // first 100 by name are kept.
    for (int i = 104; i >= 0; --i) {  // created in reverse order
        std::snprintf(name, sizeof name, "Dateiliste%03d.dat", i);
        touch(dir + "/" + name);
    }
    const auto names = enumerateListFiles(dir);
    ASSERT_EQ(names.size(), kMaxListFiles);
    EXPECT_EQ(names.front(), "Dateiliste000.dat");
    EXPECT_EQ(names.back(), "Dateiliste099.dat");
    // The "*.dat" enumeration applies the same cap and the same order.
    EXPECT_EQ(enumerateDatFiles(dir), names);
}

}  // namespace
}  // namespace qb
