// Page names, search words and letter jumps of the title selection.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tonello/library/title_item.h"
#include "tonello/library/title_page.h"
#include "tonello/library/title_search.h"
#include "tonello/library/title_record.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// The "Download" page lists regular music files only, also through links:
// a FIFO, a socket, a device node or a link to nothing named "*.mp3" is no
// title (the player would block opening a FIFO).
TEST(TitlePage, DownloadListsOnlyRegularMusicFiles) {
    // Short, so that a socket's path fits its address.
    char tmpl[] = "/tmp/qbdl-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string d = tmpl;
    fs::create_directories(d + "/sub");
    fs::create_directories(d + "/.versteckt");
    for (const char* f : {"/a.mp3", "/b.WAV", "/sub/c.mp3", "/.versteckt/d.mp3", "/e.ogg"}) std::ofstream(d + f) << "x";
    fs::create_symlink(d + "/a.mp3", d + "/gut.mp3");
    fs::create_symlink(d + "/fehlt.mp3", d + "/weg.mp3");
    ASSERT_EQ(::mkfifo((d + "/neu.mp3").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = d + "/sock.mp3";
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    // A device node needs root; where it can be made, it is left out too.
    ::mknod((d + "/null.mp3").c_str(), S_IFCHR | 0600, makedev(1, 3));

    std::vector<std::string> items;
    appendDownloadItems(d, items);
    std::vector<std::string> paths;
    for (const std::string& item : items) paths.emplace_back(titleItemPath(item));
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{d + "/a.mp3", d + "/b.WAV", d + "/gut.mp3", d + "/sub/c.mp3"}));
    ::close(sock);
    fs::remove_all(d);
}

TEST(TitlePage, PageNamesFromListFileNames) {
    EXPECT_EQ(pageListName("DateilistePop.dat"), "Pop");
    EXPECT_EQ(pageListName("Dateiliste.dat"), "");
    // At most 35 characters are taken before the last four go.
    EXPECT_EQ(pageListName("Dateiliste" + std::string(40, 'x') + ".dat"), std::string(31, 'x'));
    EXPECT_EQ(pageListName("DateilisteÄrger.dat"), "Ärger");
    EXPECT_EQ(pageCaptionName("1_Schlager"), "Schlager");
    EXPECT_EQ(pageCaptionName("Ü_Schlager"), "Schlager");
    EXPECT_EQ(pageCaptionName("Schlager"), "Schlager");
    EXPECT_EQ(pageCaptionName("_"), "_");
}

TEST(TitleSearch, SearchWordsFoldAndNeedThreeCharacters) {
    struct Case {
        const char* text;
        bool valid;
        const char* first;
        const char* second;  // nullptr: one word
    };
    const Case cases[] = {
        {"ab", false, "", nullptr},      {"a.b", false, "", nullptr},   {"", false, "", nullptr},
        {"abc", true, "ABC", nullptr},   {"ä b", true, "AEB", nullptr}, {"sun+moon", true, "SUN", "MOON"},
        {"su+moon", false, "", nullptr}, {"sun+", true, "SUN", ""},
    };
    for (const Case& c : cases) {
        const auto w = parseSearchText(c.text);
        ASSERT_EQ(w.has_value(), c.valid) << c.text;
        if (!w) continue;
        EXPECT_EQ(w->first, c.first) << c.text;
        EXPECT_EQ(w->second.has_value(), c.second != nullptr) << c.text;
        if (c.second) {
            EXPECT_EQ(*w->second, c.second) << c.text;
        }
    }
    // The genre behind " / " never matches.
    const auto w = parseSearchText("disco");
    EXPECT_FALSE(itemMatches(*w, "      ABBA - Waterloo / Disco"));
    EXPECT_TRUE(itemMatches(*w, "      Disco Boys - Born / Pop"));
}

TEST(TitlePage, PlayedTimeTextWithinNineTenthsOfADay) {
    const double now = 46367.0 + 20.0 / 24;  // 20:00
    EXPECT_EQ(PlayedTimeText(now - 20.0 / 24, now), "00:00 ");
    EXPECT_EQ(PlayedTimeText(now - (21.0 * 60 + 35) / 1440, now), "22:25 ");
    EXPECT_EQ(PlayedTimeText(now - (21.0 * 60 + 37) / 1440, now), "      ");
    EXPECT_EQ(PlayedTimeText(0, now), "      ");
}

// The search tests pages it passes without building their items; it must
// agree with the items the page shows, prefix digits and odd names included.
TEST(TitleSearch, PageTestAgreesWithTheShownItems) {
    const double now = 46367.0 + 20.0 / 24;
    std::vector<TitleRecord> records(4);
    records[0].Interpret = "AC / DC";
    records[0].Titel = "Thunderstruck";
    records[1].Interpret = "Sonne";
    records[1].Titel = "Mond";
    records[1].Gespielt = now - 1.0 / 24;  // "19:00 "
    records[2].Interpret = std::string(31, 'x');
    records[2].Titel = std::string(31, 'y');
    records[2].Genre = "Thunder";
    records[3].Interpret = "Die Ärzte";
    records[3].Titel = "Schrei nach Liebe";
    for (const char* text : {"thunder", "ac", "acdc", "dc+thunder", "1900", "sonne+mond", "mond+sonne", "aerzte",
                             "xxxxyyyy", "liebe+schrei", "nichts"}) {
        const auto w = parseSearchText(text);
        if (!w) continue;
        for (bool swap : {false, true}) {
            bool shown = false;
            for (const std::string& item : genrePageItems(records, 3, swap, false, now))
                shown = shown || itemMatches(*w, item);
            EXPECT_EQ(genrePageMatches(*w, records, 3, swap, now), shown) << text << " swap " << swap;
        }
    }
}

}  // namespace
}  // namespace qb
