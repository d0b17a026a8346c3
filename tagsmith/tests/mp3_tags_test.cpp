/*
 * Unit tests of the tag and frame-header readers, fed with byte strings built by the tag_bytes.h
 * helpers. readId3v2 fills TagFields and a TagPicture from an ID3v2 tag and returns the tag's end
 * offset; the readV2 wrapper makes both extra outputs optional. The ID3v2 cases cover which frame
 * wins, text encodings, synch-safe sizes, extended headers, unsynchronisation, frame flags and
 * damaged sizes. readId3v1 and hasId3v1 cover the 128-byte trailer, and mpegBitrate,
 * firstFrameBitrate and startsWithFrame cover MPEG frame headers.
 */
#include <gtest/gtest.h>

#include "tagsmith/genres.h"
#include "tagsmith/mp3_tags.h"
#include "tagsmith/tests/tag_bytes.h"

namespace qb::tagsmith {
namespace {

using namespace testing;

TagFields readV2(const Bytes& b, TagPicture* pic = nullptr, std::size_t* end = nullptr) {
    TagFields f;
    TagPicture p;
    // e is the end offset that readId3v2 reports; the damaged-tag test shows it can lie past the
    // given buffer.
    const std::size_t e = readId3v2(b.data(), b.size(), f, p);
    if (pic) *pic = p;
    if (end) *end = e;
    return f;
}

// TIT2 wins over TIT1 whatever their order, and TIT1 is used only alone; likewise TPE1 wins over
// both TPE2 frames.
TEST(Id3v2, TitleFramesInOrder) {
    Bytes both = textFrame("TIT1", "Intro");
    append(both, textFrame("TIT2", "Song"));
    EXPECT_EQ(readV2(tagV2(3, both)).title, "Song");
    EXPECT_EQ(readV2(tagV2(3, textFrame("TIT1", "Intro"))).title, "Intro");
    Bytes artists = textFrame("TPE2", "Orchester");
    append(artists, textFrame("TPE1", "Solist"));
    append(artists, textFrame("TPE2", "Andere"));
    EXPECT_EQ(readV2(tagV2(3, artists)).artist, "Solist");
}

TEST(Id3v2, GenreYearTrackAlbum) {
    Bytes frames = textFrame("TCON", "Pop");
    // The year is cut to four characters ("19995" becomes "1999"), "3/12" gives track "03", and
    // the album is cut to 30 characters.
    append(frames, textFrame("TYER", "19995"));
    append(frames, textFrame("TRCK", "3/12"));
    append(frames, textFrame("TALB", "Ein Album mit einem sehr langen Namen"));
    const TagFields f = readV2(tagV2(3, frames));
    EXPECT_EQ(f.genreIndex, 15);
    EXPECT_EQ(f.year, "1999");
    EXPECT_EQ(f.track, "03");
    EXPECT_EQ(f.album, "Ein Album mit einem sehr lange");
    EXPECT_EQ(readV2(tagV2(3, textFrame("TCON", "Schlager"))).genreIndex, 1);
    const TagFields none = readV2(tagV2(3, textFrame("TCON", "(17)")));
    // A parenthesised number in TCON sets no genre; only names such as "Pop" (15) and "Schlager"
    // (1) are matched.
    EXPECT_FALSE(none.genreSet);
}

// The first content byte selects the encoding: 0 Latin-1, 1 UTF-16 with a byte-order mark, 2
// UTF-16 big-endian without one, 3 UTF-8. A surrogate pair becomes one four-byte UTF-8 sequence,
// while an invalid UTF-8 byte or a lone surrogate becomes U+FFFD. A trailing zero terminator is
// dropped.
TEST(Id3v2, TextEncodings) {
    struct Case {
        Bytes content;
        const char* expected;
    } cases[] = {
        {{0, 'G', 'r', 0xFC, 0xDF, 'e'}, "Grüße"},
        {{3, 'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 'e', 0}, "Grüße"},
        {{1, 0xFF, 0xFE, 'G', 0, 'r', 0, 0xFC, 0, 0xDF, 0, 'e', 0, 0xAC, 0x20, 0, 0}, "Grüße€"},
        {{1, 0xFE, 0xFF, 0, 'G', 0, 'r', 0, 0xFC, 0x20, 0xAC}, "Grü€"},
        {{2, 0, 'O', 0xD8, 0x3D, 0xDE, 0x00}, "O\xF0\x9F\x98\x80"},
        {{3, 'a', 0xFF, 'b'},
         "a\xEF\xBF\xBD"
         "b"},
        {{1, 0xFF, 0xFE, 0x00, 0xD8, 'x', 0}, "\xEF\xBF\xBDx"},
    };
    for (const Case& c : cases) {
        Bytes frames = frame("TIT2", c.content);
        EXPECT_EQ(readV2(tagV2(3, frames)).title, c.expected);
    }
}

TEST(Id3v2, Version24FrameSizesAreSynchSafe) {
    // A picture of 300 bytes: its size bytes 00 00 02 2C; read as a plain
    // number the next frame would be missed.
    Bytes pic{0};
    append(pic, bytesOf("image/png"));
    pic.insert(pic.end(), {0, 3, 0});
    pic.resize(pic.size() + 300, 0x89);
    Bytes frames = frame("APIC", pic, 4);
    append(frames, textFrame("TIT2", "Hinterher", 4));
    TagPicture p;
    const TagFields f = readV2(tagV2(4, frames), &p);
    EXPECT_EQ(f.title, "Hinterher");
    EXPECT_EQ(p.kind, TagPicture::Kind::Png);
    // The length counts only the 300 image bytes after the MIME string, the type byte and the
    // description.
    EXPECT_EQ(p.length, 300u);
}

// MIME matching ignores case ("image/JPG"); with encoding 1 the description ends at a two-byte
// zero, so the picture must still start right after it. GIF gives no picture.
TEST(Id3v2, PictureKindsAndDescriptions) {
    struct Case {
        std::uint8_t encoding;
        const char* mime;
        Bytes description;
        TagPicture::Kind kind;
    } cases[] = {
        {0, "image/jpeg", {'C', 0}, TagPicture::Kind::Jpeg},
        {0, "image/JPG", {0}, TagPicture::Kind::Jpeg},
        {1, "image/jpeg", {0xFF, 0xFE, 'C', 0, 0, 0}, TagPicture::Kind::Jpeg},
        {3, "image/png", {'x', 0}, TagPicture::Kind::Png},
        {0, "image/gif", {0}, TagPicture::Kind::None},
    };
    for (const Case& c : cases) {
        Bytes content{c.encoding};
        append(content, bytesOf(c.mime));
        // The zero ends the MIME string, and 3 is the picture type; the description follows.
        content.insert(content.end(), {0, 3});
        append(content, c.description);
        const Bytes data{0xFF, 0xD8, 0xFF, 0xE0};
        append(content, data);
        TagPicture p;
        const Bytes tag = tagV2(3, frame("APIC", content));
        readV2(tag, &p);
        EXPECT_EQ(p.kind, c.kind) << c.mime;
        if (c.kind != TagPicture::Kind::None) {
            ASSERT_EQ(p.length, 4u);
            // offset and length point into the tag bytes themselves, here exactly at the four data
            // bytes.
            EXPECT_EQ(Bytes(tag.begin() + long(p.offset), tag.begin() + long(p.offset + p.length)), data);
        }
    }
}

TEST(Id3v2, OldVersionAndDamagedTagsGiveNoFieldsAndStayInside) {
    // Version 2.2: the end is taken, no frame read.
    Bytes v22 = tagV2(2, Bytes{'T', 'T', '2', 0, 0, 5, 0, 'S', 'o', 'n'});
    std::size_t end = 0;
    const TagFields f = readV2(v22, nullptr, &end);
    EXPECT_TRUE(f.title.empty());
    EXPECT_EQ(end, v22.size());
    // A frame claiming more than the tag holds is read up to the tag's end.
    Bytes big = bytesOf("TIT2");
    big.insert(big.end(), {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0});
    append(big, bytesOf("Kurz"));
    Bytes tag = bytesOf("ID3");
    // Version 3, revision 0, no flags, then a four-byte synch-safe size whose last byte alone
    // holds the frame's length.
    tag.insert(tag.end(), {3, 0, 0, 0, 0, 0, std::uint8_t(big.size())});
    append(tag, big);
    EXPECT_EQ(readV2(tag).title, "Kurz");
    // A tag size beyond the loaded bytes.
    Bytes cut = tagV2(3, textFrame("TIT2", "Song"));
    // Setting the highest size byte makes the header declare far more than the buffer holds; the
    // title is still read, and the end lies past the buffer.
    cut[6] = 0x7F;
    EXPECT_EQ(readV2(cut, nullptr, &end).title, "Song");
    EXPECT_GT(end, cut.size());
}

// Unsynchronisation as a writer applies it: a zero byte after every FF.
Bytes unsynchronise(const Bytes& b) {
    Bytes out;
    for (const std::uint8_t c : b) {
        out.push_back(c);
        if (c == 0xFF) out.push_back(0);
    }
    return out;
}

// A frame with the given format flags (second flag byte).
Bytes flaggedFrame(const std::string& id, const Bytes& content, int version, std::uint8_t format) {
    Bytes f = frame(id, content, version);
    // A frame header is a four-byte ID, four size bytes and two flag bytes, so index 9 is the
    // format flag byte.
    f[9] = format;
    return f;
}

Bytes withFlags(Bytes tag, std::uint8_t flags) {
    // Index 5 is the tag header's flag byte, after "ID3", the version and the revision; the cases
    // use 0x80 for unsynchronisation and 0x40 for an extended header.
    tag[5] = flags;
    return tag;
}

TEST(Id3v2, ExtendedHeadersUnsynchronisationAndFrameAdditions) {
    const Bytes band3 = textFrame("TPE1", "Band");
    const Bytes band4 = textFrame("TPE1", "Band", 4);
    const Bytes song{0, 'S', 0xFF, 0xE0, 'n', 'g'};  // Latin-1 "Sÿàng": FF followed by E0
    const char* const songText = "S\xC3\xBF\xC3\xA0ng";
    const Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    Bytes apic{0};
    append(apic, bytesOf("image/jpeg"));
    apic.insert(apic.end(), {0, 3, 0});
    append(apic, jpeg);
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes b;
        for (const Bytes& p : parts) append(b, p);
        return b;
    };
    struct Case {
        const char* name;
        Bytes tag;
        const char* title;
        Bytes picture;  // expected picture bytes; empty: none
    } cases[] = {
        {"2.3 extended header (6 bytes behind its size)",
         withFlags(tagV2(3, join({{0, 0, 0, 6, 0, 0, 0, 0, 0, 0}, textFrame("TIT2", "Song"), band3})), 0x40),
         "Song",
         {}},
        {"2.3 extended header with CRC (10 bytes)",
         withFlags(tagV2(3, join({{0, 0, 0, 10, 0x80, 0, 0, 0, 0, 0, 1, 2, 3, 4}, textFrame("TIT2", "Song"), band3})),
                   0x40),
         "Song",
         {}},
        {"2.4 extended header (synch-safe size with itself)",
         withFlags(tagV2(4, join({{0, 0, 0, 6, 1, 0}, textFrame("TIT2", "Song", 4), band4})), 0x40),
         "Song",
         {}},
        {"2.4 data length indicator",
         tagV2(4, join({flaggedFrame("TIT2", {0, 0, 0, 5, 0, 'S', 'o', 'n', 'g'}, 4, 0x01), band4})),
         "Song",
         {}},
        {"2.4 grouping and data length indicator",
         tagV2(4, join({flaggedFrame("TIT2", {7, 0, 0, 0, 5, 0, 'S', 'o', 'n', 'g'}, 4, 0x41), band4})),
         "Song",
         {}},
        {"2.3 whole tag unsynchronised, picture too",
         withFlags(tagV2(3, unsynchronise(join({frame("TIT2", song), band3, frame("APIC", apic)}))), 0x80), songText,
         jpeg},
        {"2.3 unsynchronised with an extended header",
         withFlags(tagV2(3, unsynchronise(join({{0, 0, 0, 6, 0, 0, 0, 0, 0, 0}, frame("TIT2", song), band3}))), 0xC0),
         songText,
         {}},
        {"2.4 frame unsynchronised",
         tagV2(4, join({flaggedFrame("TIT2", unsynchronise(song), 4, 0x02), band4,
                        flaggedFrame("APIC", unsynchronise(apic), 4, 0x02)})),
         songText, jpeg},
        {"2.4 frame unsynchronised with data length indicator",
         tagV2(4, join({flaggedFrame("TIT2", join({{0, 0, 0, 6}, unsynchronise(song)}), 4, 0x03), band4})),
         songText,
         {}},
        {"2.4 tag flag unsynchronises every frame",
         withFlags(tagV2(4, join({frame("TIT2", unsynchronise(song), 4), band4})), 0x80),
         songText,
         {}},
        {"2.3 without the flag keeps FF 00",
         tagV2(3, join({textFrame("TIT2", "Song"), band3, frame("APIC", unsynchronise(apic))})), "Song",
         unsynchronise(jpeg)},
        {"2.3 grouping byte before the content",
         tagV2(3, join({flaggedFrame("TIT2", {5, 0, 'S', 'o', 'n', 'g'}, 3, 0x20), band3})),
         "Song",
         {}},
        {"2.3 compressed frame passed over",
         tagV2(3,
               join({flaggedFrame("TIT2", {0, 'x', 'y', 'z', 0x78, 0x9C}, 3, 0x80), textFrame("TIT1", "Song"), band3})),
         "Song",
         {}},
        {"2.4 encrypted frame passed over",
         tagV2(4, join({flaggedFrame("TIT2", {1, 0, 'x', 'y'}, 4, 0x04), textFrame("TIT1", "Song", 4), band4})),
         "Song",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagPicture p;
        std::size_t end = 0;
        const TagFields f = readV2(c.tag, &p, &end);
        EXPECT_EQ(f.title, c.title);
        EXPECT_EQ(f.artist, "Band");
        // In every case the end is the whole tag, so an extended header, inserted zeros or skipped
        // frames never move it.
        EXPECT_EQ(end, c.tag.size());
        if (c.picture.empty()) {
            EXPECT_EQ(p.kind, TagPicture::Kind::None);
        } else {
            ASSERT_EQ(p.kind, TagPicture::Kind::Jpeg);
            ASSERT_EQ(p.length, c.picture.size());
            // In the unsynchronised cases, bytes(), given the tag's start, must yield the picture
            // with the inserted zeros removed; without the flag, "FF 00" stays as written.
            const std::uint8_t* b = p.bytes(c.tag.data());
            EXPECT_EQ(Bytes(b, b + p.length), c.picture);
        }
    }
}

TEST(Id3v1, FieldsFromTheLast128Bytes) {
    Bytes t = tagV1("Titel", "Band", "Album", "1999", "Kommentar", 7, 17);
    TagFields f;
    readId3v1(t.data(), f);
    EXPECT_EQ(f.title, "Titel");
    EXPECT_EQ(f.artist, "Band");
    EXPECT_EQ(f.year, "1999");
    EXPECT_EQ(f.track, "07");
    EXPECT_EQ(f.genreIndex, 19);
    EXPECT_EQ(Genreliste[19], "Rock");

    // The last argument pads the fields with spaces: the title keeps all 30 characters, Latin-1
    // 0xE4 comes out as UTF-8 "ä", "19a9" gives "0019", track 0 gives "00", and genre 255 sets
    // genreSet with index -1.
    Bytes blanks = tagV1("Titel", "B\xE4nd", "", "19a9", "", 0, 255, ' ');
    TagFields g;
    readId3v1(blanks.data(), g);
    EXPECT_EQ(g.title, "Titel" + std::string(25, ' '));
    EXPECT_EQ(g.artist.substr(0, 5), "Bänd");
    EXPECT_EQ(g.year, "0019");
    EXPECT_EQ(g.track, "00");
    EXPECT_TRUE(g.genreSet);
    EXPECT_EQ(g.genreIndex, -1);
}

TEST(Id3v1, OnlyTagMarksATag) {
    Bytes sound(1000, 0x55);
    EXPECT_FALSE(hasId3v1(sound.data(), sound.size()));
    sound[1000 - 128] = 'T';
    EXPECT_FALSE(hasId3v1(sound.data(), sound.size()));
    sound[1000 - 127] = 'A';
    sound[1000 - 126] = 'G';
    EXPECT_TRUE(hasId3v1(sound.data(), sound.size()));
    // A length under 128 bytes cannot hold a trailer, so the tag is not seen even though "TAG" is
    // in the buffer.
    EXPECT_FALSE(hasId3v1(sound.data(), 100));
}

TEST(Bitrate, PublishedTables) {
    struct Case {
        std::uint8_t b1, b2;
        int kbit;
    } cases[] = {
        {0xFB, 0x90, 128}, {0xFB, 0xB0, 192}, {0xFB, 0xD0, 256}, {0xFB, 0xE0, 320},
        {0xFD, 0x90, 160}, {0xFF, 0x90, 288}, {0xF3, 0x90, 80},  {0xF7, 0x90, 144},
        {0xFB, 0x00, 0},   {0xFB, 0xF0, 0},   {0xF9, 0x90, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(mpegBitrate(c.b1, c.b2), c.kbit) << int(c.b1) << " " << int(c.b2);
}

TEST(Bitrate, FirstFrameOrDefault) {
    Bytes data(40000, 0);
    data[100] = 0xFF, data[101] = 0xFB, data[102] = 0xD0;
    // The header at offset 100 is found by scanning; startsWithFrame is false because offset 0
    // holds no sync.
    EXPECT_EQ(firstFrameBitrate(data.data(), data.size()), 256);
    EXPECT_TRUE(!startsWithFrame(data.data(), data.size()));
    Bytes none(100, 0x11);
    // With no header in the data, and also with null data, 128 is returned.
    EXPECT_EQ(firstFrameBitrate(none.data(), none.size()), 128);
    Bytes late(40000, 0);
    late[32761] = 0xFB, late[32762] = 0xE0;  // the bytes at 32760 are taken when no header is found
    EXPECT_EQ(firstFrameBitrate(late.data(), late.size()), 320);
    EXPECT_EQ(firstFrameBitrate(nullptr, 0), 128);
}

}  // namespace
}  // namespace qb::tagsmith
