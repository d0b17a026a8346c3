/*
 * Tests the plain helpers that turn tag fields into names and back: file names built from artist,
 * title and number, fields read from WAV file names, zero-padded numbers, the check on save names,
 * and the genre table with its byte mapping. Each check calls a function directly, with no
 * harness.
 */
#include <gtest/gtest.h>

#include "tagsmith/genres.h"
#include "tagsmith/title_text.h"

namespace qb::tagsmith {
namespace {

TEST(FileName, BuiltFromTheFields) {
    const int rock = genreIndexOfName("Rock");
    // Fields are positional: artist, title and number, then flags and values that the cases switch
    // on one at a time. Outer spaces go, inner ones become underscores, umlauts are spelled out
    // ("ä" as "ae"), and some characters are mapped or dropped. The last flag turns the extension
    // into .mp0.
    struct Case {
        FileNameFields f;
        const char* expected;
    } cases[] = {
        {{"Band ", " Song", "03", true}, "03_Band_-_Song.mp3"},
        {{"Bände Über", "Schöne Grüße", "07", true}, "07_Baende_Ueber_-_Schoene_Gruesse.mp3"},
        {{"Band", "Song", "12", true, false, true}, "_C_Band_-_Song.mp3"},
        {{"Band", "Song", "12", true, true, true}, "_X_Band_-_Song.mp3"},
        {{"Band", "Song", "30", true, true}, "70_Band_-_Song.mp3"},
        {{"Band", "Song", "00", true, true}, "00_Band_-_Song.mp3"},
        {{"Band", "Song", "00", true, false}, "00_Band_-_Song.mp3"},
        {{"Band", "Song", " 7", true}, "07_Band_-_Song.mp3"},
        {{"Band", "Song", "19", true, false, true}, "_K_Band_-_Song.mp3"},
        {{"Band", "Song", "01", false, false, false, genreLetter(rock)}, "Band_-_R_Song.mp3"},
        {{"Band", "Song", "01", false, false, false, genreLetter(genreIndexOfName("Other"))}, "Band_-_Song.mp3"},
        {{"A/B", "X.Y.Z.", "01"}, "A_B_-_X_Y_Z.mp3"},
        {{"Sk!p", "Go!", "01"}, "Skip_-_Go.mp3"},
        {{"Wow! Yes", "Café $ ÿ", "01"}, "Wow_Yes_-_Cafe_s.mp3"},
        {{"Band", "Song", "01", false, false, false, 0, true}, "Band_-_Song.mp0"},
    };
    // value_or turns an empty result into "(none)", so a missing name shows up readably in the
    // failure.
    for (const Case& c : cases) EXPECT_EQ(buildFileName(c.f).value_or("(none)"), c.expected) << c.expected;
    EXPECT_EQ(genreLetter(rock), 'R');
    EXPECT_EQ(genreLetter(0), 'P');
    EXPECT_EQ(genreLetter(1), 'S');
}

TEST(FileName, EmptyArtistOrTitleBuildsNothing) {
    // An empty artist or title gives an empty optional rather than a name.
    EXPECT_FALSE(buildFileName({"", "Song", "01"}));
    EXPECT_FALSE(buildFileName({"Band", "", "01"}));
}

TEST(WavName, TrackArtistAndTitle) {
    // The number in front is optional and defaults to 1. Artist and title are split at a hyphen,
    // and the spaces around " - " stay. With no hyphen the artist is "Unknown". The title is cut
    // to 30 characters.
    struct Case {
        const char* name;
        int track;
        const char* artist;
        const char* title;
    } cases[] = {
        {"/x/03 Band - Song.wav", 3, "Band ", " Song"},
        {"/x/Band-Song.wav", 1, "Band", "Song"},
        {"/x/Intro.wav", 1, "Unknown", "Intro"},
        {"/x/7_Band-Song.wav", 7, "Band", "Song"},
        {"/x/Bänd-Lied über alles was man so singen kann.wav", 1, "Bänd", "Lied über alles was man so sin"},
        // Separators left between the number and the names: never an empty artist.
        {"/x/Track 3 - Intro.wav", 3, "Unknown", "Intro"},
        {"/x/1 - Band - Song.wav", 1, "Band ", " Song"},
        {"/x/03 - Band - Song.wav", 3, "Band ", " Song"},
        {"/x/12_-_Band-Song.wav", 12, "Band", "Song"},
        {"/x/ - Lied.wav", 1, "Unknown", "Lied"},
    };
    for (const Case& c : cases) {
        const WavNameData d = titleFromWavName(c.name);
        EXPECT_EQ(d.track, c.track) << c.name;
        EXPECT_EQ(d.artist, c.artist) << c.name;
        EXPECT_EQ(d.title, c.title) << c.name;
    }
}

TEST(NumberTexts, PaddedWithZeros) {
    // zweistellig pads to at least two digits and never cuts, so 123 stays 123.
    EXPECT_EQ(zweistellig(5), "05");
    EXPECT_EQ(zweistellig(12), "12");
    EXPECT_EQ(zweistellig(0), "00");
    EXPECT_EQ(zweistellig(123), "123");
    EXPECT_EQ(vierstellig(0), "0000");
    EXPECT_EQ(vierstellig(987), "0987");
}

TEST(SaveName, RefusedCharactersAndEmpty) {
    // Each refused name is empty or "..", or holds a wildcard, a path or drive separator, a quote,
    // angle brackets, a pipe or a tab.
    for (const char* bad :
         {"", "*.mp3", "a/b.mp3", "a\\b.mp3", "a:b.mp3", "a?.mp3", "\"a\".mp3", "<a>.mp3", "a|b.mp3", "..", "a\tb.mp3"})
        EXPECT_FALSE(saveNameAllowed(bad)) << bad;
    // A name without an extension, such as x, is allowed.
    for (const char* good : {"Band_-_Song.mp3", "07_Baende.mp0", "x"}) EXPECT_TRUE(saveNameAllowed(good)) << good;
}

TEST(Genres, ListAndBytes) {
    EXPECT_EQ(Genreliste[2], "Blues");
    EXPECT_EQ(Genreliste[14], "Other");
    EXPECT_EQ(Genreliste[19], "Rock");
    EXPECT_EQ(Genreliste[84], "National Folk");
    EXPECT_EQ(Genreliste[127], "Dance Hall");
    EXPECT_EQ(Genreliste[129], "Unknown");
    EXPECT_EQ(genreIndexOfName("Pop"), 15);
    EXPECT_EQ(genreIndexOfName("Schlager"), 1);
    // Names match case-sensitively, so "pop" is not found.
    EXPECT_EQ(genreIndexOfName("pop"), -1);
    EXPECT_EQ(genreByteOfIndex(0), 13);
    // Indices 0 and -1 both map to byte 13; genreIndexOfByte maps back and gives -1 for 255.
    EXPECT_EQ(genreByteOfIndex(-1), 13);
    EXPECT_EQ(genreByteOfIndex(1), 82);
    EXPECT_EQ(genreByteOfIndex(19), 17);
    EXPECT_EQ(genreIndexOfByte(17), 19);
    EXPECT_EQ(genreIndexOfByte(255), -1);
}

}  // namespace
}  // namespace qb::tagsmith
