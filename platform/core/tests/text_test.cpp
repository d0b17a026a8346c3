#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace qb::text {

TEST(Text, CutNeverSplitsACharacter) {
    const std::string s =
        "ab\xC3\xA4"
        "c";  // "abäc"
    struct Case {
        std::size_t max;
        std::string want;
    };
    for (const Case& c : {Case{0, ""}, Case{2, "ab"}, Case{3, "ab"}, Case{4, "ab\xC3\xA4"}, Case{9, s}})
        EXPECT_EQ(cutUtf8(s, c.max), c.want) << c.max;
    // A stray continuation byte counts as a character of its own.
    EXPECT_EQ(cutUtf8("a\x80z", 2), "a\x80");
    const std::string euro = "\xE2\x82\xAC\xE2\x82\xAC";
    EXPECT_EQ(cutUtf8(euro, 5), "\xE2\x82\xAC");
}

// An ASCII run is stepped over at once; counting and cutting go on right
// behind it, also where it ends at the limit or a stray byte follows.
TEST(Text, AsciiRunsAndWhatFollowsThem) {
    const std::string mixed = "ab\xC3\xA4" "c\x80";  // a b ä c <stray>
    struct Case {
        std::string s;
        std::size_t n;
        std::string left, cut;
        std::size_t count;
    };
    const Case cases[] = {
        {"abc", 0, "", "", 3},
        {"abc", 2, "ab", "ab", 3},
        {"abc", 5, "abc", "abc", 3},
        {mixed, 2, "ab", "ab", 5},
        {mixed, 3, "ab\xC3\xA4", "ab", 5},
        {mixed, 4, "ab\xC3\xA4" "c", "ab\xC3\xA4", 5},
        {mixed, 5, mixed, "ab\xC3\xA4" "c", 5},
        {"\xC3\xA4" "bc", 1, "\xC3\xA4", "", 3},
        {"", 3, "", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leftChars(c.s, c.n), c.left) << c.s << " " << c.n;
        EXPECT_EQ(cutUtf8(c.s, c.n), c.cut) << c.s << " " << c.n;
        EXPECT_EQ(charCount(c.s), c.count) << c.s;
    }
}

TEST(Text, DigitsNumbersAndFileNames) {
    const struct {
        const char* text;
        std::optional<int> want;
    } numbers[] = {{"0", 0},          {"007", 7},           {"2147483647", 2147483647}, {"2147483648", std::nullopt},
                   {"", std::nullopt}, {"+1", std::nullopt}, {"-1", std::nullopt},       {" 1", std::nullopt},
                   {"1 ", std::nullopt}, {"1.5", std::nullopt}, {"x", std::nullopt}};
    for (const auto& c : numbers) EXPECT_EQ(digitsNumber(c.text), c.want) << c.text;
    EXPECT_EQ(fileNameOf("/a/b/Lied.mp3"), "Lied.mp3");
    EXPECT_EQ(fileNameOf("Lied.mp3"), "Lied.mp3");
    EXPECT_EQ(fileNameOf("/a/b/"), "");
}

TEST(Text, CharactersAndLatin1) {
    EXPECT_EQ(charCount("Gr\xC3\xBC\xC3\x9F"
                        "e"),
              5u);
    EXPECT_EQ(leftChars("\xC3\xA4\xC3\xB6\xC3\xBC", 2), "\xC3\xA4\xC3\xB6");
    EXPECT_EQ(latin1ToUtf8("\xE4\xDF"), "\xC3\xA4\xC3\x9F");
    EXPECT_EQ(utf8ToLatin1("\xC3\xA4\xE2\x82\xAC"), "\xE4?");
    EXPECT_EQ(upperLatin("sch\xC3\xB6n stra\xC3\x9F"
                         "e"),
              "SCH\xC3\x96N STRA\xC3\x9F"
              "E");
    EXPECT_TRUE(lessNoCase("a", "B"));
    EXPECT_FALSE(lessNoCase("b", "A"));
}

TEST(Text, LinesAndCrLfFiles) {
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(splitLines("").empty());

    const auto path = (std::filesystem::temp_directory_path() / "qb_text_test.txt").string();
    ASSERT_TRUE(writeCrLfLines(path, {"eins", "zwei"}));
    ASSERT_TRUE(appendCrLfLine(path, "drei"));
    std::string content;
    ASSERT_TRUE(readFile(path, content));
    EXPECT_EQ(content, "eins\r\nzwei\r\ndrei\r\n");
    std::filesystem::remove(path);
    EXPECT_FALSE(readFile(path, content));
    EXPECT_FALSE(writeCrLfLines("/nonexistent-dir/x.txt", {"a"}));
}

TEST(Text, TextFileBytesByMarkOrForm) {
    const struct {
        std::string bytes, utf8;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "a\xC3\xA4",
         "a\xC3\xA4"},  // UTF-8 mark dropped
        {std::string("\xFF\xFE"
                     "a\0\x3D\xD8\x00\xDE",
                     8),
         "a\xF0\x9F\x98\x80"},  // LE with a surrogate pair
        {std::string("\xFE\xFF\xD8\x3D\0b", 6),
         "\xEF\xBF\xBD"
         "b"},                                                 // BE, an unpaired high surrogate
        {"\x80\x81\xE4", "\xE2\x82\xAC\xEF\xBF\xBD\xC3\xA4"},  // Windows-1252, an unused byte
        {"a\xC3\xA4\xE2\x82\xAC", "a\xC3\xA4\xE2\x82\xAC"},    // well-formed UTF-8 without a mark
        {"\xC3", "\xC3\x83"},                                  // a cut UTF-8 character: 1252
    };
    for (const auto& c : cases) EXPECT_EQ(decodeTextBytes(c.bytes), c.utf8) << c.bytes;
}

// The one safe replace of the suite: a name at the length limit, the mode
// and the read-only state of the file it replaces, links, and nothing left
// beside it.
TEST(Text, ReplaceKeepsModeRefusesReadOnlyAndTakesLongNames) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / std::string("qb_replace_").append(std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    ASSERT_TRUE(fs::create_directory(dir));
    auto modeOf = [](const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    };
    auto write = [](const fs::path& p, const std::string& bytes) { ASSERT_TRUE(writeCrLfLines(p.string(), {bytes})); };
    auto content = [](const fs::path& p) {
        std::string c;
        readFile(p.string(), c);
        return c;
    };
    struct Case {
        std::string name;
        int mode;  // -1: no file there before
        bool replaced;
    };
    const Case cases[] = {
        {"privat.lrc", 0600, true},
        {"gruppe.lrc", 0640, true},
        {"nurlesen.lrc", 0444, false},
        {"nurichlesen.lrc", 0400, false},
        {std::string(251, 'a') + ".lrc", 0644, true},  // 255 bytes, the longest name
        {std::string(247, 'b') + ".lrc", 0600, true},
        {"neu.lrc", -1, true},
    };
    const mode_t mask = ::umask(022);
    for (const Case& c : cases) {
        const fs::path p = dir / c.name;
        if (c.mode >= 0) {
            write(p, "alt");
            fs::permissions(p, static_cast<fs::perms>(c.mode), ec);
        }
        EXPECT_EQ(replaceCrLfLines(p.string(), {"neu", "zeilen"}), c.replaced) << c.name;
        EXPECT_EQ(content(p), c.replaced ? "neu\r\nzeilen\r\n" : "alt\r\n") << c.name;
        EXPECT_EQ(modeOf(p), c.mode >= 0 ? c.mode : 0644) << c.name;
    }
    // A link: the file it names is replaced, the link stays a link.
    write(dir / "ziel.lrc", "alt");
    fs::create_symlink(dir / "ziel.lrc", dir / "link.lrc", ec);
    ASSERT_FALSE(ec);
    EXPECT_TRUE(replaceCrLfLines((dir / "link.lrc").string(), {"über"}));
    EXPECT_TRUE(fs::is_symlink(dir / "link.lrc", ec));
    EXPECT_EQ(content(dir / "ziel.lrc"), "über\r\n");
    // A folder by that name is not replaced; a missing folder fails.
    fs::create_directory(dir / "ordner.lrc", ec);
    EXPECT_FALSE(replaceCrLfLines((dir / "ordner.lrc").string(), {"x"}));
    EXPECT_TRUE(fs::is_directory(dir / "ordner.lrc", ec));
    EXPECT_FALSE(replaceCrLfLines((dir / "fehlt" / "x.lrc").string(), {"x"}));
    ::umask(mask);
    // Nothing but the named files is left in the folder.
    int others = 0;
    for (const auto& e : fs::directory_iterator(dir)) others += e.path().filename().string().rfind(".qb-neu-", 0) == 0;
    EXPECT_EQ(others, 0);
    fs::remove_all(dir, ec);
}

TEST(Text, Windows1252BothWays) {
    const std::string bytes = "Gr\xFC\xDF" "e \x80 \x96 \x9F";
    const std::string utf8 = windows1252ToUtf8(bytes);
    EXPECT_EQ(utf8, "Grüße € – Ÿ");
    EXPECT_EQ(utf8ToWindows1252(utf8), bytes);
    EXPECT_EQ(utf8ToWindows1252("a\xE2\x86\x92z"), "a?z");  // an arrow has no byte
}

}  // namespace qb::text
