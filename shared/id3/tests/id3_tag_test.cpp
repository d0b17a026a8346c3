/*
 * Checks the tag reading of ReadId3, ReadId3At and readId3Tags against files built from fixture
 * bytes in fresh temporary folders. Covered are the genre table, the ID3v1 layout with its track
 * and genre bytes, the ID3v2 frame walk with its 240-byte window and one-byte sizes, UTF-16 text,
 * the priority of ID3v1, and short or odd files. The folder-relative and in-memory paths must give
 * what the path-based reader gives. Unless a case says otherwise, the default name supplies "Name
 * Band", "Name Titel", Track "1" and Genre "Other" as the fallback.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/testing/fifo_probe.h"
#include "platform/testing/temp_home.h"
#include "shared/id3/id3_genres.h"
#include "shared/id3/id3_reader.h"
#include "shared/id3/tests/id3_fixtures.h"

namespace qb {
namespace {

using namespace id3test;

// Writes the bytes as "<name>" in a fresh folder and reads them back.
TitleInfo readTagged(const Bytes& file, const std::string& name = "07_Name Band - Name Titel.mp3") {
    // A new temporary folder per call keeps files of earlier cases out of the way. A tag field
    // that is not read leaves the default name's values behind.
    const std::string path = testing::makeTempDir() + "/" + name;
    writeFile(path, file);
    return ReadId3(path);
}

TEST(Id3Genres, TableHasTheSuiteSpellings) {
    // Every entry must be non-empty and fit in 31 bytes. The spellings checked below, odd ones
    // included, are kept as the table has them.
    for (std::size_t i = 0; i < Id3Genres.size(); ++i) {
        EXPECT_FALSE(Id3Genres[i].empty()) << i;
        EXPECT_LE(Id3Genres[i].size(), 31u) << i;
    }
    struct Case {
        std::size_t index;
        const char* name;
    };
    for (const Case& c : {Case{0, "Blues"}, Case{1, "Classic Rock"}, Case{12, "Other"}, Case{40, "AlternRock"},
                          Case{67, "Psychadelic"}, Case{79, "Hard Rock"}, Case{80, "Folk"}, Case{81, "Folk-Rock"},
                          Case{82, "Schlager"}, Case{85, "Bebob"}, Case{93, "Psychedelic Rock"}, Case{123, "Acapella"},
                          Case{125, "Dance Hall"}, Case{126, "Unknown"}, Case{127, "Unknown"}})
        EXPECT_EQ(Id3Genres[c.index], c.name) << c.index;
}

TEST(Id3v1, FieldsOfTheTag) {
    const TitleInfo info = readTagged(audio(1000) + v1Tag({.title = "Waterloo   ",
                                                           .artist = "ABBA",
                                                           .album = "Gold",
                                                           .year = "1974",
                                                           .comment = "Sch\xF6n",
                                                           .track = 5,
                                                           .genre = 13}));
    EXPECT_EQ(info.Titel, "Waterloo   ") << "trailing blanks are kept";
    EXPECT_EQ(info.Interpret, "ABBA");
    EXPECT_EQ(info.Album, "Gold");
    EXPECT_EQ(info.Jahr, "1974");
    // The comment byte written as ISO-8859-1 comes back as a two-byte UTF-8 sequence.
    EXPECT_EQ(info.Kommentar, "Sch\xC3\xB6n") << "ISO-8859-1 becomes UTF-8";
    EXPECT_EQ(info.Track, "5");
    EXPECT_EQ(info.Genre, "Pop");
}

TEST(Id3v1, EmptyFieldsAndFullFields) {
    // Empty title and artist keep the file name's; empty album, year, comment stay empty.
    const TitleInfo empty = readTagged(audio(300) + v1Tag({.genre = 255}));
    // Genre byte 255 lies outside the table and gives "Other".
    EXPECT_EQ(empty.Titel, "Name Titel");
    EXPECT_EQ(empty.Interpret, "Name Band");
    EXPECT_EQ(empty.Album, "");
    EXPECT_EQ(empty.Jahr, "");
    EXPECT_EQ(empty.Track, "1");
    EXPECT_EQ(empty.Genre, "Other");

    // Fields that fill their bytes: 30 for title, 28 of a 30-byte comment.
    const std::string t30(30, 'T'), c30 = std::string(28, 'c') + "xy";
    // Title, artist and album fill all 30 bytes with no terminator and must still be read whole.
    V1 full{.title = t30, .artist = t30, .album = t30, .year = "2001", .comment = c30};
    // A non-zero byte 125, here 'x', means the tag has no track byte. So the comment stops at 28
    // bytes, and the 'y' in the track byte is ignored, leaving Track at the name's "1". The file
    // is the 128-byte tag alone.
    full.byte125 = static_cast<std::uint8_t>('x');  // comment bytes 29 and 30 are 'x', 'y'

    full.track = static_cast<std::uint8_t>('y');
    const TitleInfo info = readTagged(v1Tag(full));
    EXPECT_EQ(info.Titel, t30);
    EXPECT_EQ(info.Album, t30);
    EXPECT_EQ(info.Kommentar, std::string(28, 'c'));
    EXPECT_EQ(info.Track, "1") << "no zero byte before the track byte";
}

TEST(Id3v1, TrackAndGenreBytes) {
    struct Case {
        std::uint8_t byte125, track, genre;
        const char* wantTrack;
        const char* wantGenre;
    };
    // Traces: byte 125 set to 1 ignores track 9, and track 0 gives "1". Genres 126 and 127 read
    // "Unknown" from the table, while 128 and 255 fall back to "Other". Tracks 200 and 255 print
    // as plain numbers.
    const Case cases[] = {
        {0, 5, 12, "5", "Other"},    {0, 12, 82, "12", "Schlager"}, {0, 0, 126, "1", "Unknown"},
        {1, 9, 127, "1", "Unknown"}, {0, 255, 255, "255", "Other"}, {0, 1, 128, "1", "Other"},
        {0, 200, 0, "200", "Blues"},
    };
    for (const Case& c : cases) {
        const TitleInfo info =
            readTagged(audio(200) + v1Tag({.title = "T", .byte125 = c.byte125, .track = c.track, .genre = c.genre}));
        EXPECT_EQ(info.Track, c.wantTrack) << int(c.byte125) << "/" << int(c.track);
        EXPECT_EQ(info.Genre, c.wantGenre) << int(c.genre);
    }
}

TEST(Id3, YearAndTrackAreCleanedToDigits) {
    EXPECT_EQ(readTagged(audio(200) + v1Tag({.year = "19a9"})).Jahr, "19 9");
    // The escape is split from "1-9" so the hex escape does not swallow the digit. The Latin-1
    // byte turns into two UTF-8 bytes yet counts as one character, so the first and third
    // characters are blanked.
    EXPECT_EQ(readTagged(audio(200) + v1Tag({.year = "\xE9"
                                                     "1-9"}))
                  .Jahr,
              " 1 9")
        << "a Latin-1 letter is one character";
    EXPECT_EQ(readTagged(audio(200) + v1Tag({.year = "99"})).Jahr, "99");

    // In TRCK "3/12" only the first two characters are checked, so "/" becomes a blank and "12"
    // stays. TYER "2001-05" has digits in all of its first four characters, so it is unchanged.
    const TitleInfo v2 = readTagged(v2Tag(frame("TRCK", "3/12") + frame("TYER", "2001-05")) + audio(500));
    EXPECT_EQ(v2.Track, "3 12") << "only the first two characters are cleaned";
    EXPECT_EQ(v2.Jahr, "2001-05");
    EXPECT_EQ(readTagged(v2Tag(frame("TRCK", "A")) + audio(500)).Track, " ");
}

TEST(Id3v2, KnownFramesFillTheirFields) {
    // TXXX is passed over. TPE2 coming after TPE1 overwrites Interpret, so the later of the two
    // frames decides.
    const Bytes frames = frame("TPE1", "Erster") + frame("TIT2", "Lied") + frame("TALB", "Platte") +
                         frame("TYER", "1999") + frame("TXXX", "Egal") + frame("TRCK", "4") + frame("TPE2", "Zweiter");
    const TitleInfo info = readTagged(v2Tag(frames) + audio(2000));
    EXPECT_EQ(info.Interpret, "Zweiter") << "TPE2 after TPE1 wins";
    EXPECT_EQ(info.Titel, "Lied");
    EXPECT_EQ(info.Album, "Platte");
    EXPECT_EQ(info.Jahr, "1999");
    EXPECT_EQ(info.Track, "4");
    EXPECT_EQ(info.Genre, "Other");

    // Bytes of ISO-8859-1 text become UTF-8.
    EXPECT_EQ(readTagged(v2Tag(frame("TIT2",
                                     "Gr\xFC\xDF"
                                     "e")) +
                         audio(300))
                  .Titel,
              "Gr\xC3\xBC\xC3\x9F"
              "e");
}

TEST(Id3v2, CommentLanguageCodeAndUtf16Bytes) {
    // enc 0, "deu", empty description: the language code is thrown away at k = 3.
    const Bytes comm = frameSized("COMM", {0, 0, 0, 14}, Bytes{0} + bytes("deu") + Bytes{0} + bytes("Super Hit"));
    // Size 14 is the encoding byte, 3 language bytes, the empty description's zero and 9 text
    // bytes.
    EXPECT_EQ(readTagged(v2Tag(comm) + audio(300)).Kommentar, "Super Hit");
    // With a description the language code stays and the zero is dropped.
    const Bytes described = frameSized("COMM", {0, 0, 0, 11}, Bytes{0} + bytes("engAb") + Bytes{0} + bytes("Text"));
    // Size 11 is 1 + 5 + 1 + 4. With text between the language code and the zero, only the zero is
    // left out.
    EXPECT_EQ(readTagged(v2Tag(described) + audio(300)).Kommentar, "engAbText");

    // UTF-16: the encoding byte (1) and the byte-order mark are left out.
    const Bytes utf16 = frameSized("TIT2", {0, 0, 0, 9}, Bytes{1, 0xFF, 0xFE, 'A', 0, 'B', 0, 'C', 0});
    // Size 9 is encoding byte 1, the two mark bytes, then three little-endian code units.
    EXPECT_EQ(readTagged(v2Tag(utf16) + audio(300)).Titel, "ABC");
}

TEST(Id3v2, OnlyTheLowestSizeByteCounts) {
    // 00 00 01 2D is 301 bytes; the reader takes 45, so collects 44 text bytes.
    const Bytes big = frameSized("TIT2", {0, 0, 1, 0x2D}, Bytes{0} + bytes(std::string(300, 'x')));
    EXPECT_EQ(readTagged(v2Tag(big) + audio(300)).Titel, std::string(44, 'x'));
    // Sizes 0 and 1 carry no text; the file name's title stays.
    for (std::uint8_t s : {0, 1}) {
        // A frame of size 0 or 1 holds nothing beyond the encoding byte, so no text reaches Titel.
        const Bytes tiny = frameSized("TIT2", {0, 0, 0, s}, bytes("Q"));
        EXPECT_EQ(readTagged(v2Tag(tiny) + audio(300)).Titel, "Name Titel") << int(s);
    }
}

TEST(Id3v2, FramesBeyondPosition240AreNotSeen) {
    // A padding frame of content size S puts the next frame at position 10 + S.
    struct Case {
        std::uint8_t paddingSize;
        const char* titel;
    };
    // Positions count from the end of the tag header: a 10-byte frame header plus S content bytes.
    // With S = 220 the title frame starts at 230 and its text at 241, and reading stops at 244,
    // which leaves three characters. With S = 231 the frame starts at 241, beyond 240.
    for (const Case& c : {Case{200, "Gesehen"},        // frame at 210, text read whole
                          Case{220, "Ges"},            // frame at 230: text cut at position 244
                          Case{231, "Name Titel"}}) {  // frame at 241: not read
        // The content is exactly S bytes, an encoding byte plus S - 1 fill bytes, so the declared
        // low size byte matches it.
        const Bytes padding =
            frameSized("TXXX", {0, 0, 0, c.paddingSize}, Bytes{0} + bytes(std::string(c.paddingSize - 1, 'p')));
        EXPECT_EQ(readTagged(v2Tag(padding + frame("TIT2", "Gesehen")) + audio(1000)).Titel, c.titel)
            << int(c.paddingSize);
    }
}

TEST(Id3, Id3v1WinsOverId3v2) {
    // The ID3v1 tag at the end decides alone. Its empty artist keeps the name's, and the v2 album
    // and track are never read.
    const Bytes file = v2Tag(frame("TIT2", "V2 Titel") + frame("TALB", "V2 Album") + frame("TRCK", "9")) + audio(5000) +
                       v1Tag({.title = "V1 Titel", .genre = 82});
    const TitleInfo info = readTagged(file);
    EXPECT_EQ(info.Titel, "V1 Titel");
    EXPECT_EQ(info.Interpret, "Name Band") << "the empty v1 artist keeps the file name's";
    EXPECT_EQ(info.Album, "") << "the v2 tag is not looked at";
    EXPECT_EQ(info.Track, "1");
    EXPECT_EQ(info.Genre, "Schlager");
}

TEST(Id3, ShortAndOddFiles) {
    // Shorter than a tag: the file name's values, even with an ID3v2 header.
    const TitleInfo shortFile = readTagged(v2Tag(frame("TIT2", "Kurz")));
    EXPECT_EQ(shortFile.Titel, "Name Titel");
    EXPECT_EQ(shortFile.Track, "1");
    EXPECT_EQ(readTagged(Bytes{}).Titel, "Name Titel");

    // Exactly a tag and nothing else.
    EXPECT_EQ(readTagged(v1Tag({.title = "Nur Tag"})).Titel, "Nur Tag");

    // An ID3v2 tag in a file shorter than the frame walk: missing bytes count as zero.
    const Bytes cut = v2Tag(frame("TIT2", "Abgeschnitten") + frameSized("TALB", {0, 0, 0, 200}, bytes("xyzw")));
    // The TALB frame declares 200 content bytes, but only 4 follow before 128 zero bytes. Album is
    // exactly "xyzw", so the zero bytes add nothing to it.
    const TitleInfo cutInfo = readTagged(cut + Bytes(128, 0));
    EXPECT_EQ(cutInfo.Titel, "Abgeschnitten");
    EXPECT_EQ(cutInfo.Album, "xyzw");

    // A short file read after a longer one does not see the longer one's bytes.
    const Bytes older = v2Tag(frame("TXXX", std::string(150, 'p')) + frame("TALB", "Alt")) + audio(200000);
    // The 150-byte TXXX frame places TALB "Alt" deep in the window, and 200000 audio bytes fill
    // the whole static head buffer.
    EXPECT_EQ(readTagged(older).Album, "Alt");
    // 116 zero bytes make the file long enough for its tag to be read, as the found title shows.
    // The place where "Alt" lay in the older file must now read as zero.
    const TitleInfo after = readTagged(v2Tag(frame("TIT2", "Neu")) + Bytes(116, 0));
    EXPECT_EQ(after.Titel, "Neu");
    EXPECT_EQ(after.Album, "");
}

// A UTF-16 text frame: the encoding byte, then each string as code units in
// the given order, a byte-order mark in front when bom is set.
Bytes utf16Frame(const std::string& id, std::uint8_t encoding, const std::vector<std::u16string>& strings,
                 bool bigEndian, bool bom, const Bytes& lead = {}) {
    // The encoding byte comes first, then the lead bytes, such as a comment's language code. A
    // zero unit separates strings but none follows the last, and each unit is written in the
    // chosen byte order.
    Bytes content = Bytes{encoding} + lead;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        std::u16string units = strings[i];
        if (bom) units.insert(units.begin(), u'\uFEFF');
        if (i + 1 < strings.size()) units.push_back(0);
        for (char16_t u : units) {
            const auto hi = static_cast<std::uint8_t>(u >> 8), lo = static_cast<std::uint8_t>(u & 0xFF);
            content.push_back(bigEndian ? hi : lo);
            content.push_back(bigEndian ? lo : hi);
        }
    }
    // Only the lowest size byte is filled, so contents must stay below 256 bytes.
    return frameSized(id, {0, 0, 0, static_cast<std::uint8_t>(content.size())}, content);
}

TEST(Id3v2, Utf16TextsLeaveTheByteOrderMarkOut) {
    struct Case {
        const char* what;
        Bytes frames;
        const char* artist;
        const char* title;
    };
    // Characters beyond Latin-1 become "?", and a surrogate pair becomes a single "?". The last
    // three cases show that such a last character does not disturb the next frame, whether that
    // frame is UTF-16 or Latin-1.
    const Case cases[] = {
        {"little-endian with mark",
         utf16Frame("TPE1", 1, {u"ABBA"}, false, true) + utf16Frame("TIT2", 1, {u"Waterloo"}, false, true), "ABBA",
         "Waterloo"},
        {"big-endian with mark",
         utf16Frame("TPE1", 1, {u"Queen"}, true, true) + utf16Frame("TIT2", 1, {u"Bohemian"}, true, true), "Queen",
         "Bohemian"},
        {"big-endian, encoding 2",
         utf16Frame("TPE1", 2, {u"Nena"}, true, false) + utf16Frame("TIT2", 2, {u"Luftballons"}, true, false), "Nena",
         "Luftballons"},
        {"Latin-1 letters",
         utf16Frame("TPE1", 1, {u"Beyonc\u00E9"}, false, true) + utf16Frame("TIT2", 1, {u"Sch\u00F6n"}, false, true),
         "Beyonc\xC3\xA9", "Sch\xC3\xB6n"},
        {"beyond Latin-1",
         utf16Frame("TPE1", 1, {u"\u03A3igma \U0001F3B5 X"}, false, true) +
             utf16Frame("TIT2", 1, {u"Lied"}, false, true),
         "?igma ? X", "Lied"},
        {"last character beyond Latin-1",
         utf16Frame("TPE1", 1, {u"Ab\u0416"}, false, true) + utf16Frame("TIT2", 1, {u"Danach"}, false, true), "Ab?",
         "Danach"},
        {"big-endian, last beyond", utf16Frame("TPE1", 1, {u"Ab\u0416"}, true, true) + frame("TIT2", "Danach"), "Ab?",
         "Danach"},
    };
    for (const Case& c : cases) {
        const TitleInfo info = readTagged(v2Tag(c.frames) + audio(300));
        EXPECT_EQ(info.Interpret, c.artist) << c.what;
        EXPECT_EQ(info.Titel, c.title) << c.what;
    }
}

TEST(Id3v2, Utf16CommentWithEmptyDescriptionIsItsText) {
    // The strings are the empty description and the text, each with a mark, behind the lead "deu".
    // As with Latin-1, the language code and the empty description drop out.
    const Bytes comm = utf16Frame("COMM", 1, {u"", u"Super Hit"}, false, true, bytes("deu"));
    EXPECT_EQ(readTagged(v2Tag(comm) + audio(300)).Kommentar, "Super Hit");
}

TEST(Id3, AFifoNamedLikeATitleGivesTheFileNameOnly) {
    const std::string path = testing::makeTempDir() + "/07_Band - Titel.mp3";
    TitleInfo info;
    // The FIFO carries an .mp3 name, so the reader does try to open it and must fall back to the
    // name's values.
    EXPECT_TRUE(testing::returnsBesideFifo(path, [&] { ReadId3(path, info); }));
    EXPECT_EQ(info.Interpret, "Band");
    EXPECT_EQ(info.Titel, "Titel");
}

// Opened relative to its folder or by its path, a file gives the same texts,
// also where the tail lies in the head, right behind it or far beyond it.
TEST(Id3, ReadingInAnOpenFolderGivesWhatThePathGives) {
    const std::string dir = testing::makeTempDir();
    const Bytes v2 = v2Tag(frame("TPE1", "Kopf Band") + frame("TIT2", "Kopf Titel"));
    struct Case {
        const char* name;
        Bytes file;
        const char* artist;
    };
    // Case 04 is exactly kId3HeadBytes long, so the tail is the head's last 128 bytes. Case 05 is
    // one byte longer, so the tail ends one byte past the head. Cases 06 and 07 place the tail far
    // beyond the head. Case 08 is under 128 bytes and 09 is not an .mp3, so both keep the name's
    // "A".
    const Case cases[] = {
        {"01_A - B.mp3", v2 + audio(300), "Kopf Band"},
        {"02_A - B.mp3", v2 + audio(300) + v1Tag({.artist = "Fuss"}), "Fuss"},
        {"03_A - B.mp3", v1Tag({.artist = "Nur Fuss"}), "Nur Fuss"},
        {"04_A - B.mp3", v2 + audio(kId3HeadBytes - v2.size() - 128) + v1Tag({.artist = "Genau"}), "Genau"},
        {"05_A - B.mp3", v2 + audio(kId3HeadBytes - v2.size() - 127) + v1Tag({.artist = "Dahinter"}), "Dahinter"},
        {"06_A - B.mp3", v2 + audio(3 * kId3HeadBytes) + v1Tag({.artist = "Weit"}), "Weit"},
        {"07_A - B.mp3", v2 + audio(3 * kId3HeadBytes), "Kopf Band"},
        {"08_A - B.mp3", Bytes(100, 'x'), "A"},
        {"09_A - B.wav", v1Tag({.artist = "Wave"}), "A"},
    };
    for (const Case& c : cases) writeFile(dir + "/" + c.name, c.file);
    const int folder = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (const Case& c : cases) {
        TitleInfo at;
        ReadId3At(folder, c.name, at);
        const TitleInfo byPath = ReadId3(dir + "/" + c.name);
        EXPECT_EQ(at.Interpret, c.artist) << c.name;
        EXPECT_EQ(byPath.Interpret, c.artist) << c.name;
        EXPECT_EQ(at.Titel, byPath.Titel) << c.name;
        EXPECT_EQ(at.Track, byPath.Track) << c.name;
        EXPECT_EQ(at.Genre, byPath.Genre) << c.name;
    }
    TitleInfo missing;
    // A name with no file behind it falls back to its own values.
    ReadId3At(folder, "10_Fehlt - Titel.mp3", missing);
    EXPECT_EQ(missing.Interpret, "Fehlt");
    // A FIFO where the listing saw a file: no wait, the file name's values.
    TitleInfo fifo;
    EXPECT_TRUE(testing::returnsBesideFifo(dir + "/11_Fifo - Titel.mp3",
                                           [&] { ReadId3At(folder, "11_Fifo - Titel.mp3", fifo); }));
    EXPECT_EQ(fifo.Interpret, "Fifo");
    EXPECT_EQ(fifo.Titel, "Titel");
    ::close(folder);
}

TEST(Id3, MemoryLayerMatchesTheFileLayer) {
    // 150000 bytes exceed kId3HeadBytes, yet passing them whole to readId3Tags matches the file
    // layer, because both frames lie in the first 240 bytes.
    const Bytes file = v2Tag(frame("TPE1", "Band") + frame("TIT2", "Lied")) + audio(150000);
    TitleInfo fromMemory;
    // readId3Tags only writes over the name's values, so the fallback is set first, as the file
    // layer does it.
    titleInfoFromFileName("x.mp3", fromMemory);
    readId3Tags(file.data(), file.size(), file.data() + file.size() - 128, fromMemory);
    const TitleInfo fromFile = readTagged(file, "x.mp3");
    EXPECT_EQ(fromMemory.Interpret, "Band");
    EXPECT_EQ(fromMemory.Titel, fromFile.Titel);
    EXPECT_EQ(fromMemory.Interpret, fromFile.Interpret);

    TitleInfo noTail;
    titleInfoFromFileName("A - B.mp3", noTail);
    // With a null tail no tag is read, so Titel stays "B" although the head holds a TIT2 frame.
    readId3Tags(file.data(), file.size(), nullptr, noTail);
    EXPECT_EQ(noTail.Titel, "B");
}

}  // namespace
}  // namespace qb
