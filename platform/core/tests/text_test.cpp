#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace qb::text
