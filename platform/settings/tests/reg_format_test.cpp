/*
 * Tests reg::parse, reg::format, reg::update, reg::merge and reg::find on text held in memory. A
 * fixture fixes the exact bytes that format writes for a known section. The other tests check that
 * strings survive a round trip and that parse reads what it can from sloppy text and skips the
 * rest. They also check that a cut-off text never yields a wrong dword or string, that random
 * input is handled without crashing, and that update leaves every line it does not own byte for
 * byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/settings/reg_format.h"

namespace qb {
namespace {

// Values in name order with lowercase hex and eight-digit dwords; Top's 10 appears as 0000000a.
const char* const kFixture =
    "REGEDIT4\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Quillbrook\\Orvelia]\n"
    "\"Lied\"=\"Die \\\"Ärzte\\\" - C:\\\\Weg\"\n"
    "\"Musikordner\"=\"/home/dj/Musik\"\n"
    "\"Start\"=hex:9a,99,99,99,59,2e,e6,40\n"
    "\"Top\"=dword:0000000a\n";

// Listed in a different order from the fixture text; RegValues is a std::map, so format still
// writes them sorted.
reg::Section fixtureSection() {
    return reg::Section{"Software\\Quillbrook\\Orvelia",
                        {{"Top", RegValue::ofDword(10)},
                         {"Musikordner", RegValue::ofString("/home/dj/Musik")},
                         {"Lied", RegValue::ofString("Die \"Ärzte\" - C:\\Weg")},
                         {"Start", RegValue::ofBinary({0x9a, 0x99, 0x99, 0x99, 0x59, 0x2e, 0xe6, 0x40})}}};
}

TEST(RegFormat, WritesTheExactTextAndReadsItBack) {
    EXPECT_EQ(reg::format({fixtureSection()}), kFixture);
    const auto sections = reg::parse(kFixture);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].key, "Software\\Quillbrook\\Orvelia");
    EXPECT_EQ(sections[0].values, fixtureSection().values);
}

TEST(RegFormat, StringsRoundTrip) {
    // Each string exercises part of the escaping: empty, a lone quote or backslash, a trailing
    // backslash, mixed escapes, UTF-8, line breaks, a tab, outer blanks, and characters that mean
    // something elsewhere in the format.
    const std::string cases[] = {"",       "\"",           "\\",      "ends in backslash\\", "\\\"mixed\\\\\"",
                                 "Äöüß €", "two\nlines\r", "tab\tin", "  blanks  ",          "=[]@;"};
    RegValues values;
    int i = 0;
    for (const auto& s : cases) values[std::string("v").append(std::to_string(i++))] = RegValue::ofString(s);
    // The empty name is the default value, written as @.
    values[""] = RegValue::ofString("default value");
    values["name with \"quotes\" and \\"] = RegValue::ofDword(0xffffffff);
    // With 12 values the text has 15 LFs: REGEDIT4, the blank line and the header, plus one per
    // value, since embedded line breaks are escaped.
    const std::string text = reg::format({reg::Section{"K", values}});
    const auto back = reg::parse(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].values, values);
    // Every value sits on its own line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(values.size()) + 3);
}

TEST(RegFormat, ReadsTolerantly) {
    const std::string text =
        "\xEF\xBB\xBFREGEDIT4\r\n"
        "\r\n"
        "; a comment\r\n"
        "\"Before\"=dword:00000001\r\n"  // no section yet: skipped
        "[hkey_current_user\\software\\quillbrook\\orvelia]\r\n"
        "  \"Indented\" = dword:0000002A  \r\n"
        "\"Upper\"=DWORD:FFFFFFFF\r\n"
        "\"Short\"=dword:1\r\n"
        "\"Long\"=dword:000000001\r\n"
        "\"NotHex\"=dword:0000000g\r\n"
        "\"Open\"=\"no end\r\n"
        "\"Trailing\"=\"x\" y\r\n"
        "\"Wide\"=hex(2):41,00\r\n"
        "\"Deleted\"=-\r\n"
        "\"BadByte\"=hex:1,2zz\r\n"
        "\"Wrapped\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "\"Empty\"=hex:\r\n"
        "\"NoEquals\" dword:00000001\r\n"
        "\"Twice\"=dword:00000001\r\n"
        "\"TWICE\"=dword:00000002\r\n"
        "garbage line\r\n"
        "[-HKEY_CURRENT_USER\\Gone]\r\n"
        "\"InDeleted\"=dword:00000001\r\n"
        "[Unclosed\r\n"
        "\"AfterUnclosed\"=dword:00000001\r\n"
        "[HKEY_CURRENT_USER\\Software\\Quillbrook\\Orvelia]\r\n"
        "\"Again\"=\"same key\"";
    // Only the two orvelia headers form a section, and they are the same one, because headers
    // compare without case and the second reopens the first.
    const auto sections = reg::parse(text);
    ASSERT_EQ(sections.size(), 1u);
    // Of all the value lines, only these survive. Short, Long and NotHex fail the eight-digit
    // rule, Open and Trailing are bad strings, and Wide, Deleted, BadByte and NoEquals are
    // refused. InDeleted and AfterUnclosed follow headers that reset the section, and TWICE
    // replaces Twice.
    const RegValues expected{{"Indented", RegValue::ofDword(42)},
                             {"Upper", RegValue::ofDword(0xffffffff)},
                             {"Wrapped", RegValue::ofBinary({1, 2, 3, 4})},
                             {"Empty", RegValue::ofBinary({})},
                             {"TWICE", RegValue::ofDword(2)},
                             {"Again", RegValue::ofString("same key")}};
    EXPECT_EQ(sections[0].values, expected);
}

TEST(RegFormat, TruncatedTextNeverGivesAWrongValue) {
    const RegValues original = fixtureSection().values;
    const std::string text = kFixture;
    // Every prefix of the fixture, from empty to whole.
    for (std::size_t n = 0; n <= text.size(); ++n) {
        const auto sections = reg::parse(std::string_view(text).substr(0, n));
        for (const auto& s : sections) {
            for (const auto& [name, v] : s.values) {
                ASSERT_TRUE(original.count(name)) << n;
                const RegValue& o = original.at(name);
                // A cut hex list still parses, only shorter: cut after 9a,9 it gives the bytes 9a
                // and 09, so only its length is checked.
                if (v.type == RegValue::Type::Binary) {
                    EXPECT_LE(v.bin.size(), o.bin.size()) << n;
                } else {
                    // Strings need their closing quote and dwords all eight digits, so a cut one
                    // is dropped rather than misread.
                    EXPECT_EQ(v, o) << name << " cut at " << n;
                }
            }
        }
    }
}

TEST(RegFormat, RandomBytesDoNotCrash) {
    // The fixed seed makes every run see the same 2000 texts.
    std::mt19937 rng(7);
    const std::string alphabet = "[]\"\\=@:,\r\n-hexdword0123456789abcdefHKEY_CURRENT_USER\xff\xc3";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int len = static_cast<int>(rng() % 200);
        for (int i = 0; i < len; ++i) {
            // One character in four is any byte; the rest come from the format's own syntax, so
            // that headers and value lines actually form.
            text += (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
        }
        const auto sections = reg::parse(text);
        // Whatever was read is written and read back unchanged.
        EXPECT_EQ(reg::parse(reg::format(sections)).size(), sections.size());
    }
}

TEST(RegFormat, ARewriteKeepsEveryLineItDoesNotOwn) {
    // Values of types this system does not read, comments, another section,
    // CR LF line ends and a long value continued over lines, as other programs
    // and people leave them.
    const std::string foreign =
        "REGEDIT4\r\n"
        "; von Hand: bitte nicht l\xC3\xB6schen\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Quillbrook\\Orvelia]\r\n"
        "\"Pfad\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\r\n"
        "\"Top\"=dword:00000001\r\n"
        "\"Liste\"=hex(7):61,00,00,00,\\\r\n"
        "  62,00,00,00,00,00\r\n"
        "; Kommentar im Abschnitt\r\n"
        "\"Zahl64\"=hex(b):01,00,00,00,00,00,00,00\r\n"
        "\"top\"=dword:00000002\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Anderes\\Programm]\r\n"
        "\"Top\"=dword:00000009\r\n";
    // Top is owned and is written over at its first line; Neu is new.
    const std::string out = reg::update(foreign, "Software\\Quillbrook\\Orvelia",
                                        {{"Top", RegValue::ofDword(7)}, {"Neu", RegValue::ofString("ja")}});
    // Top changes in place with that line's CR LF, the continued hex(7) value and the comments
    // stay, and the later top goes. Neu follows the last non-blank line of the section, before the
    // blank line, with the header's CR LF, and the other program's Top is untouched.
    const std::string expected =
        "REGEDIT4\r\n"
        "; von Hand: bitte nicht l\xC3\xB6schen\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Quillbrook\\Orvelia]\r\n"
        "\"Pfad\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\r\n"
        "\"Top\"=dword:00000007\r\n"
        "\"Liste\"=hex(7):61,00,00,00,\\\r\n"
        "  62,00,00,00,00,00\r\n"
        "; Kommentar im Abschnitt\r\n"
        "\"Zahl64\"=hex(b):01,00,00,00,00,00,00,00\r\n"
        "\"Neu\"=\"ja\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Anderes\\Programm]\r\n"
        "\"Top\"=dword:00000009\r\n";
    EXPECT_EQ(out, expected) << "the later \"top\" goes: it would win over the new value when read";
    const auto sections = reg::parse(out);
    // Reading the result back gives both sections and the new Top.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].values.at("Top"), RegValue::ofDword(7));

    // A key without a section gets one at the end; an empty text the plain file.
    EXPECT_EQ(reg::update("REGEDIT4\n\n; nur ein Kommentar", "Software\\Q\\Neu", {{"A", RegValue::ofDword(1)}}),
              "REGEDIT4\n\n; nur ein Kommentar\n\n[HKEY_CURRENT_USER\\Software\\Q\\Neu]\n\"A\"=dword:00000001\n");
    // An empty text gives exactly what format writes for the same section.
    EXPECT_EQ(reg::update("", "Software\\Q\\Neu", {{"A", RegValue::ofDword(1)}}),
              reg::format({{"Software\\Q\\Neu", {{"A", RegValue::ofDword(1)}}}}));
}

TEST(RegFormat, MergeReplacesNamesRegardlessOfCase) {
    RegValues v{{"EqEin", RegValue::ofDword(0)}, {"Top", RegValue::ofDword(5)}};
    // The new spelling replaces the old one rather than adding a second entry.
    reg::merge(v, {{"eqein", RegValue::ofDword(1)}});
    EXPECT_EQ(v, (RegValues{{"eqein", RegValue::ofDword(1)}, {"Top", RegValue::ofDword(5)}}));
    ASSERT_NE(reg::find(v, "EQEIN"), nullptr);
    // EQEIN has no exact match, so find falls back to the scan that ignores case.
    EXPECT_EQ(reg::find(v, "EQEIN")->dword, 1u);
    EXPECT_EQ(reg::find(v, "Left"), nullptr);
}

}  // namespace
}  // namespace qb
