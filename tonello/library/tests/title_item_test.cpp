/*
 * Checks the fixed-column text line that stands for one title: six columns of prefix, 114 of
 * display text, eight of record number and two of page, then the file path, all counted in
 * characters rather than bytes. buildTitleItem and buildDownloadItem make such lines, and
 * titleItemAddress, titleItemPath and the setters read and change them. The last tests carry lines
 * and addresses through item files and list files.
 */
#include "tonello/library/title_item.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/text.h"
#include "platform/testing/temp_home.h"
#include "tonello/library/list_file.h"
#include "tonello/library/list_file_names.h"
#include "tonello/library/title_item_file.h"
#include "tonello/library/title_paths.h"

namespace qb {
namespace {

// The text of columns from..to (1-based, inclusive), counted in characters.
std::string columns(std::string_view item, std::size_t from, std::size_t to) {
    // leftChars cuts by characters, so head is the byte length of the first from-1 characters, the
    // byte where column from begins.
    const auto head = text::leftChars(item, from - 1).size();
    return std::string(text::leftChars(item.substr(head), to - from + 1));
}

TEST(TitleItem, RecordSevenOnPageThree) {
    const std::string item =
        buildTitleItem(kNoTimePrefix, titleDisplayText("Abba", "Waterloo", "Pop"), 7, 3, "/musik/Pop/Waterloo.mp3");
    EXPECT_EQ(columns(item, 1, 6), "      ");
    // Columns 7 to 120 hold the 21 characters of the display text and 93 blanks, 114 columns in
    // all.
    EXPECT_EQ(columns(item, 7, 120), "Abba - Waterloo / Pop" + std::string(93, ' '));
    // The record number is right-aligned in eight columns, and the page is two digits with a
    // leading zero.
    EXPECT_EQ(columns(item, 121, 128), "       7");
    EXPECT_EQ(columns(item, 129, 130), "03");
    // Byte 130 is column 131 here only because every earlier character is ASCII.
    EXPECT_EQ(item.substr(130), "/musik/Pop/Waterloo.mp3");

    EXPECT_EQ(titleItemAddress(item), (TitleAddress{7, 3}));
    EXPECT_EQ(titleItemPath(item), "/musik/Pop/Waterloo.mp3");
    EXPECT_FALSE(isDownloadItem(item));
    const std::string_view line = titleItemWithoutPath(item);
    // Cutting the path leaves exactly the 130 fixed columns, so the address can still be read
    // while the path comes back empty.
    EXPECT_EQ(line.size(), 130u);
    EXPECT_EQ(titleItemAddress(line), (TitleAddress{7, 3})) << "a playlist line keeps its address";
    EXPECT_EQ(titleItemPath(line), "");
}

TEST(TitleItem, ColumnsCountCharactersNotBytes) {
    const std::string display = titleDisplayText("Die \xC3\x84rzte", "Schrei nach Liebe", "Punk");
    const std::string path = "/musik/Punk/\xC3\x84rzte - Schrei.mp3";
    std::string item = buildTitleItem("21:05 ", display, 12345, 42, path);
    EXPECT_GT(item.size(), 130 + path.size()) << "umlauts take more bytes than columns";
    EXPECT_EQ(text::charCount(titleItemWithoutPath(item)), 130u);
    EXPECT_EQ(columns(item, 1, 6), "21:05 ");
    EXPECT_EQ(columns(item, 7, 7 + text::charCount(display) - 1), display);
    // 12345 fills the eight record columns as three blanks and 12345, followed by page 42: "
    // 1234542".
    EXPECT_EQ(columns(item, 121, 130), "   1234542");
    EXPECT_EQ(titleItemAddress(item), (TitleAddress{12345, 42}));
    EXPECT_EQ(titleItemPath(item), path);

    setTitleItemPrefix(item, kNoTimePrefix);
    EXPECT_EQ(columns(item, 1, 6), "      ");
    setTitleItemPrefix(item,
                       "\xC3\xB6"
                       "1:05");  // short and non-ASCII: padded by characters
    // "ö1:05" is five characters but six bytes, so it gets one blank to fill six columns.
    EXPECT_EQ(columns(item, 1, 6),
              "\xC3\xB6"
              "1:05 ");
    // The address is still found although the prefix's byte length changed.
    EXPECT_EQ(titleItemAddress(item), (TitleAddress{12345, 42}));
}

TEST(TitleItem, LongDisplayTextAndPrefixAreCutToTheirColumns) {
    // 90 characters, the last ten umlauts: the cut at 83 characters lands among them.
    std::string display(80, 'x');
    for (int i = 0; i < 10; ++i) display += "\xC3\xBC";
    // The prefix keeps its first six characters and the display text its first 83: here 80 x and 3
    // ü, cut between whole ü.
    const std::string item = buildTitleItem("12:34 extra", display, 0, 0, "/p");
    EXPECT_EQ(columns(item, 1, 6), "12:34 ");
    EXPECT_EQ(columns(item, 7, 89), std::string(80, 'x') + "\xC3\xBC\xC3\xBC\xC3\xBC");
    // The display columns left unfilled up to column 120 stay blank: 114 − 83 = 31.
    EXPECT_EQ(columns(item, 90, 120), std::string(31, ' '));
    EXPECT_EQ(titleItemAddress(item), (TitleAddress{0, 0}));
    EXPECT_EQ(titleItemPath(item), "/p");
}

TEST(TitleItem, AddressesRoundTripAndOutOfRangeHasNoItem) {
    struct Case {
        std::uint32_t record;
        int page;
    };
    // 99,999,999 is the largest record number that fits in eight columns.
    for (const Case& c : {Case{0, 0}, Case{999, 99}, Case{99'999'999, 10}})
        EXPECT_EQ(titleItemAddress(buildTitleItem("", "a - b / c", c.record, c.page, "")),
                  (TitleAddress{c.record, c.page}))
            << c.record << "/" << c.page;
    // A page outside 0 to 99, or a nine-digit record number, gives an empty item.
    EXPECT_EQ(buildTitleItem("", "a", 1, 100, "/p"), "");
    EXPECT_EQ(buildTitleItem("", "a", 1, -1, "/p"), "");
    EXPECT_EQ(buildTitleItem("", "a", 100'000'000, 1, "/p"), "");
}

TEST(TitleItem, DownloadFormAndUnreadableItems) {
    const std::string dl = buildDownloadItem("/home/dj/Downloads/Neu.mp3");
    // The download form is DL and four blanks to fill six columns, then the path, with no display
    // text or address.
    EXPECT_EQ(dl, "DL    /home/dj/Downloads/Neu.mp3");
    EXPECT_TRUE(isDownloadItem(dl));
    EXPECT_EQ(titleItemPath(dl), "/home/dj/Downloads/Neu.mp3");
    EXPECT_FALSE(titleItemAddress(dl));

    const std::string good = buildTitleItem("", "a", 5, 1, "");
    std::string letters = good;
    // Each variant breaks the address columns: a letter in the record number, all blanks, or a
    // page with a blank in place of a digit; the short forms lack columns 129 and 130 altogether.
    letters.replace(120, 8, "    12x4");
    std::string blanks = good;
    blanks.replace(120, 8, "        ");
    std::string badPage = good;
    badPage.replace(128, 2, " 1");
    for (const std::string& item : {std::string(), std::string("kurz"), good.substr(0, 129), letters, blanks, badPage})
        EXPECT_FALSE(titleItemAddress(item)) << "[" << item << "]";
}

TEST(TitleItem, ItemFilesAreCrLfLines) {
    const std::string path = testing::makeTempDir() + "/" + std::string(kPlaylistFileName);
    const std::vector<std::string> items = {buildTitleItem("",
                                                           "Gr\xC3\xBC\xC3\x9F"
                                                           "e - Lied / Pop",
                                                           3, 1, ""),
                                            buildDownloadItem("/dl/x.mp3")};
    ASSERT_TRUE(writeTitleItemFile(path, items));
    std::string raw;
    ASSERT_TRUE(text::readFile(path, raw));
    // Each item is one line ending in CR LF, the last one included.
    EXPECT_EQ(raw, items[0] + "\r\n" + items[1] + "\r\n");
    std::vector<std::string> back;
    ASSERT_TRUE(readTitleItemFile(path, back));
    EXPECT_EQ(back, items);
    // A missing file fails and leaves back as it was.
    EXPECT_FALSE(readTitleItemFile(path + ".fehlt", back));
    EXPECT_EQ(back, items);
    // A byte-order mark that an editor put in front is read away.
    { std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" << raw; }
    ASSERT_TRUE(readTitleItemFile(path, back));
    EXPECT_EQ(back, items);
    EXPECT_EQ(titleItemAddress(back[0]), (TitleAddress{3, 1}));
}

TEST(TitleItem, ANewAddressKeepsEverythingElse) {
    const std::string item = buildTitleItem("20:15",
                                            "Gr\xC3\xBC\xC3\x9F"
                                            "e - Lied / Pop",
                                            3, 1, "/m/x.mp3");
    std::string moved = item;
    // Only columns 121 to 130 change; the prefix, display text and path stay as they were.
    ASSERT_TRUE(setTitleItemAddress(moved, {1234, 42}));
    EXPECT_EQ(titleItemAddress(moved), (TitleAddress{1234, 42}));
    EXPECT_EQ(columns(moved, 1, 120), columns(item, 1, 120));
    EXPECT_EQ(titleItemPath(moved), "/m/x.mp3");
    std::string dl = buildDownloadItem("/dl/x.mp3");
    EXPECT_FALSE(setTitleItemAddress(dl, {1, 1}));
    // Page 100 does not fit in two columns, so the set fails and the old address stays.
    EXPECT_FALSE(setTitleItemAddress(moved, {1, 100}));
    EXPECT_EQ(titleItemAddress(moved), (TitleAddress{1234, 42}));
}

TEST(TitlePaths, TheFirstRecordOfEachPathInPageOrder) {
    const std::string data = testing::makeTempDir();
    // Makes a list file under data holding one otherwise empty record per path, in the given
    // order.
    const auto list = [&](const std::string& name, const std::vector<std::string>& paths) {
        const std::string p = data + "/" + listFileName(name);
        ASSERT_TRUE(createEmptyListFile(p));
        for (const std::string& path : paths) {
            TitleRecord r;
            r.Pfad = path;
            ASSERT_TRUE(appendTitleRecord(p, r));
        }
    };
    list("A", {"/m/1.mp3", "/m/2.mp3"});
    list("B", {"/m/3.mp3", "/m/2.mp3", "/m/4.mp3"});
    const std::vector<std::string> pages = {listFileName("A"), "DateilisteFehlt.dat", listFileName("B")};
    // Pages are searched in the given order, and a missing file is passed over but keeps its
    // index, so B is page 2.
    const auto found = findTitlesByPath(data, pages, {"/m/2.mp3", "/m/4.mp3", "/m/weg.mp3"});
    EXPECT_EQ(found.size(), 2u);
    // /m/2.mp3 is in A at record 1 and in B at record 0, and the earlier page wins; /m/weg.mp3 is
    // in no list and gets no entry.
    EXPECT_EQ(found.at("/m/2.mp3"), (TitleAddress{1, 0}));
    EXPECT_EQ(found.at("/m/4.mp3"), (TitleAddress{2, 2}));
}

}  // namespace
}  // namespace qb
