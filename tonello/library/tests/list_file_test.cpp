/*
 * Checks the file of fixed-size title records. Each title is one record of kTitleRecordSize (384)
 * bytes, written at the record count and found by its index. The tests build files either with
 * createEmptyListFile and appendTitleRecord or with raw pattern bytes. They read them back with
 * readTitleRecord, readAllTitleRecords and decodeTitleRecord, and compare bytes to show that
 * rewriteTitleRecord and writeTitleRecordField change only their own field's bytes. Trailing
 * partial records, empty files and missing files are each shown to hold no record.
 */
#include "tonello/library/list_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/temp_home.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so no line ending is translated and files can be compared
// byte for byte.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's content with exactly these bytes, to build files that appendTitleRecord
// cannot produce, such as ones ending in a partial record.
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// n records of a byte pattern that fills every byte, reserved ones included.
std::vector<std::uint8_t> patternFile(std::size_t records, std::size_t extra = 0) {
    std::vector<std::uint8_t> b(records * kTitleRecordSize + extra);
    // Because 131 is invertible modulo 251 and 384 is not a multiple of 251, the pattern does not
    // repeat from one record to the next. A write at a wrong offset, or a copy of a neighbouring
    // record, therefore shows up as a changed byte.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>((i * 131 + 7) % 251);
    return b;
}

// Every field carries k, so a record read back can be matched to the append that wrote it.
TitleRecord titleNumber(int k) {
    TitleRecord r;
    r.Interpret = "Interpret " + std::to_string(k);
    r.Titel = "Titel " + std::to_string(k);
    r.Intro = k;
    r.Pfad = "/musik/" + std::to_string(k) + ".mp3";
    return r;
}

TEST(ListFile, ThousandTitlesAreThousandRecordsOf384Bytes) {
    const std::string path = testing::makeTempDir() + "/DateilisteRock.dat";
    ASSERT_TRUE(createEmptyListFile(path));
    for (int k = 0; k < 1000; ++k) ASSERT_TRUE(appendTitleRecord(path, titleNumber(k)));

    EXPECT_EQ(fs::file_size(path), 384000u);
    EXPECT_EQ(listFileRecordCount(path), 1000u);
    const auto bytes = fileBytes(path);
    // Record 999 starts at 999 × 384 = 383616, so decoding the raw bytes there shows the records
    // lie back to back with nothing in front of them.
    const TitleRecord at383616 = decodeTitleRecord(bytes.data() + 383616);
    EXPECT_EQ(at383616.Titel, "Titel 999");
    EXPECT_EQ(at383616.Intro, 999);

    const auto r999 = readTitleRecord(path, 999);
    ASSERT_TRUE(r999);
    EXPECT_EQ(r999->Titel, "Titel 999");
    EXPECT_EQ(r999->Pfad, "/musik/999.mp3");
    // Index 1000 equals the record count, one past the last record, and gives no record.
    EXPECT_FALSE(readTitleRecord(path, 1000));

    std::vector<TitleRecord> all;
    ASSERT_TRUE(readAllTitleRecords(path, all));
    ASSERT_EQ(all.size(), 1000u);
    EXPECT_EQ(all[500].Interpret, "Interpret 500");
}

TEST(ListFile, EmptyFileIsAnEmptyPage) {
    const std::string path = testing::makeTempDir() + "/Dateiliste.dat";
    writeBytes(path, patternFile(2));
    // An existing file of two pattern records is cut to zero bytes, not kept or appended to.
    ASSERT_TRUE(createEmptyListFile(path)) << "creating empties an existing file";
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(listFileRecordCount(path), 0u);
    EXPECT_FALSE(readTitleRecord(path, 0));
    // With no record at index 0 the rewrite has nothing to change and fails.
    EXPECT_FALSE(rewriteTitleRecord(path, 0, [](TitleRecord& r) { r.Intro = 1; }));
    // Starting with one element shows that a successful read replaces the vector's content instead
    // of appending to it.
    std::vector<TitleRecord> all{TitleRecord{}};
    ASSERT_TRUE(readAllTitleRecords(path, all));
    EXPECT_TRUE(all.empty());
}

TEST(ListFile, RewritingOneFieldKeepsEveryOtherByteOfTheFile) {
    const std::string path = testing::makeTempDir() + "/DateilisteMix.dat";
    const auto original = patternFile(3);
    writeBytes(path, original);

    // Tonello logs a start, the preview sets an end point: two writers, two fields.
    ASSERT_TRUE(rewriteTitleRecord(path, 1, [](TitleRecord& r) { r.Gespielt = 45321.875; }));
    ASSERT_TRUE(rewriteTitleRecord(path, 1, [](TitleRecord& r) { r.Outro = 187000; }));
    const auto after = fileBytes(path);
    ASSERT_EQ(after.size(), original.size());
    // Inside record 1, Gespielt is the 8 bytes at offsets 88 to 95 and Outro the 4 bytes at 116 to
    // 119. Every byte outside those twelve must keep its pattern value, including the other
    // records and the reserved bytes.
    const std::size_t base = kTitleRecordSize;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool gespielt = i >= base + 88 && i < base + 96;
        const bool outro = i >= base + 116 && i < base + 120;
        if (!gespielt && !outro) {
            EXPECT_EQ(after[i], original[i]) << "byte " << i;
        }
    }
    const auto r = readTitleRecord(path, 1);
    ASSERT_TRUE(r);
    // 45321.875 is exact in binary, so the double compares equal without a tolerance.
    EXPECT_EQ(r->Gespielt, 45321.875);
    EXPECT_EQ(r->Outro, 187000);
}

TEST(ListFile, PartialRecordAtTheEndIsNotARecord) {
    const std::string path = testing::makeTempDir() + "/DateilisteKurz.dat";
    writeBytes(path, patternFile(2, 100));  // 868 bytes
    // 868 = 2 × 384 + 100: the 100 trailing bytes do not make a third record.
    EXPECT_EQ(listFileRecordCount(path), 2u);
    EXPECT_TRUE(readTitleRecord(path, 1));
    EXPECT_FALSE(readTitleRecord(path, 2)) << "only 100 bytes of record 2 exist";
    EXPECT_FALSE(rewriteTitleRecord(path, 2, [](TitleRecord& rec) { rec.Intro = 5; }));
    EXPECT_EQ(fs::file_size(path), 868u) << "a failed rewrite writes nothing";
    std::vector<TitleRecord> all;
    ASSERT_TRUE(readAllTitleRecords(path, all));
    EXPECT_EQ(all.size(), 2u);

    // Appending writes at the record count, over the partial record.
    ASSERT_TRUE(appendTitleRecord(path, titleNumber(42)));
    // The new record starts at 2 × 384 = 768, covering the 100 partial bytes, so the file ends at
    // exactly 1152 bytes.
    EXPECT_EQ(fs::file_size(path), 3 * kTitleRecordSize);
    const auto r = readTitleRecord(path, 2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Titel, "Titel 42");
}

TEST(ListFile, MissingFileFailsEveryOperation) {
    const std::string path = testing::makeTempDir() + "/DateilisteFehlt.dat";
    EXPECT_FALSE(listFileRecordCount(path));
    EXPECT_FALSE(readTitleRecord(path, 0));
    EXPECT_FALSE(rewriteTitleRecord(path, 0, [](TitleRecord& r) { r.Intro = 1; }));
    EXPECT_FALSE(appendTitleRecord(path, titleNumber(1)));
    EXPECT_FALSE(fs::exists(path)) << "appending must not create the file";
    std::vector<TitleRecord> all{titleNumber(7)};
    // A failed read leaves the vector's one element in place.
    EXPECT_FALSE(readAllTitleRecords(path, all));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].Titel, "Titel 7");
    // Creating fails when the folder that would hold the file does not exist.
    EXPECT_FALSE(createEmptyListFile(path + ".nope/x.dat"));
}

// Tonello and the preview each hold a copy of record 1 read before the other
// wrote; each then writes its own field. Neither change may be lost, and no
// other byte of the file moves.
TEST(ListFile, TwoProgramsWritingTheirOwnFieldsOfOneRecordKeepBoth) {
    const std::string path = testing::makeTempDir() + "/DateilisteMix.dat";
    const std::vector<std::uint8_t> before = patternFile(3);
    writeBytes(path, before);
    // seen is read before any of the writes below, like a copy held by another program, and its
    // Pfad is passed to the first write as the path the record must still have.
    const TitleRecord seen = *readTitleRecord(path, 1);

    EXPECT_EQ(writeTitleRecordField(path, 1, RecordField::Intro, std::int32_t{12000}, seen.Pfad), FieldWrite::Written);
    EXPECT_EQ(writeTitleRecordField(path, 1, RecordField::Gespielt, 46000.75), FieldWrite::Written);
    EXPECT_EQ(writeTitleRecordField(path, 1, RecordField::Outro, std::int32_t{-1}), FieldWrite::Written);

    const TitleRecord after = *readTitleRecord(path, 1);
    EXPECT_EQ(after.Intro, 12000);
    EXPECT_EQ(after.Outro, -1);
    EXPECT_EQ(after.Gespielt, 46000.75);
    const std::vector<std::uint8_t> bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), before.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // For i below 384 this unsigned subtraction wraps to a huge value; the i >=
        // kTitleRecordSize test below keeps those bytes out of the field ranges.
        const std::size_t in = i - kTitleRecordSize;  // offset inside record 1
        // In record 1, offsets 88 to 95 hold Gespielt and 112 to 119 hold Intro and Outro; only
        // those bytes may differ from the pattern.
        const bool field =
            i >= kTitleRecordSize && in < kTitleRecordSize && ((in >= 88 && in < 96) || (in >= 112 && in < 120));
        if (!field) {
            ASSERT_EQ(bytes[i], before[i]) << "byte " << i;
        }
    }
}

TEST(ListFile, FieldWriteRefusesAnotherTitleAMissingRecordAndAMissingFile) {
    const std::string dir = testing::makeTempDir();
    const std::string path = dir + "/DateilisteRock.dat";
    ASSERT_TRUE(createEmptyListFile(path));
    for (int k = 0; k < 2; ++k) ASSERT_TRUE(appendTitleRecord(path, titleNumber(k)));
    std::vector<std::uint8_t> partial = fileBytes(path);
    partial.resize(partial.size() + 100, 0);  // a partial third record
    writeBytes(path, partial);

    struct Case {
        std::string file;
        std::uint64_t k;
        std::optional<std::string_view> pfad;
        FieldWrite expect;
    };
    const Case cases[] = {
        {path, 1, "/musik/0.mp3", FieldWrite::OtherTitle},  // a scan put another title there
        {path, 2, std::nullopt, FieldWrite::NoRecord},      // only part of a record
        {path, 70000, "/musik/1.mp3", FieldWrite::NoRecord},
        {dir + "/DateilisteFehlt.dat", 0, std::nullopt, FieldWrite::NoFile},
    };
    // Every case writes 5000 to Intro, so the byte comparison after the loop shows that no refused
    // write changed the file.
    for (const Case& c : cases)
        EXPECT_EQ(writeTitleRecordField(c.file, c.k, RecordField::Intro, std::int32_t{5000}, c.pfad), c.expect)
            << c.file << " #" << c.k;
    EXPECT_EQ(fileBytes(path), partial);  // nothing was written
    // Given the path record 1 really has, the same write goes through.
    EXPECT_EQ(writeTitleRecordField(path, 1, RecordField::Intro, std::int32_t{5000}, "/musik/1.mp3"),
              FieldWrite::Written);
    EXPECT_EQ(readTitleRecord(path, 1)->Intro, 5000);
}

}  // namespace
}  // namespace qb
