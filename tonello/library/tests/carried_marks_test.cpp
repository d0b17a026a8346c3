// The carry-over table of the rescan and the watch that spares the swap its
// second read, on small list files.
#include "tonello/library/carried_marks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/testing/temp_home.h"
#include "tonello/library/list_change_watch.h"
#include "tonello/library/list_file.h"

namespace qb {
namespace {

struct Old {
    const char* interpret;
    const char* titel;
    std::int32_t intro;
};

TitleRecord record(const std::string& interpret, const std::string& titel, std::int32_t intro = 0) {
    TitleRecord r;
    r.Interpret = interpret;
    r.Titel = titel;
    r.Intro = intro;
    r.Outro = intro + 1;
    r.Gespielt = intro * 2.5;
    r.Pfad = "/m/" + interpret + "/" + titel + ".mp3";
    return r;
}

std::string writeList(const std::string& path, const std::vector<Old>& old, std::size_t trailingBytes = 0) {
    EXPECT_TRUE(createEmptyListFile(path));
    for (const Old& o : old) EXPECT_TRUE(appendTitleRecord(path, record(o.interpret, o.titel, o.intro)));
    if (trailingBytes) {
        std::FILE* f = std::fopen(path.c_str(), "ab");
        const std::string junk(trailingBytes, 'x');
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    return path;
}

CarriedMarks readMarks(const std::string& path) {
    CarriedMarks m;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(m.read(fd));
    ::close(fd);
    return m;
}

// The intro the new record gets (-1: none carried; the record stays new).
std::int32_t carried(CarriedMarks& m, const std::string& interpret, const std::string& titel) {
    TitleRecordBytes b = encodeTitleRecord(record(interpret, titel, -1));
    const TitleRecordBytes before = b;
    m.carryInto(b.data());
    const TitleRecord r = decodeTitleRecord(b.data());
    if (b == before) return -1;
    EXPECT_EQ(r.Outro, r.Intro + 1);
    EXPECT_EQ(r.Gespielt, r.Intro * 2.5);
    EXPECT_EQ(r.Pfad, "/m/" + interpret + "/" + titel + ".mp3");  // only the marks change
    return r.Intro;
}

TEST(CarriedMarks, TheFirstOldRecordWithEqualNamesGivesItsMarksInAnyOrder) {
    const std::string dir = testing::makeTempDir("marks");
    // A list longer than one piece of the read, with a partial record at its end.
    std::vector<Old> old = {{"Band", "Lied", 10}, {"Band", "Lied", 11}, {"AB", "C", 20},   {"A", "BC", 30},
                            {"Band", "lied", 40}, {"", "Ohne", 50},     {"Band", "", 60}};
    std::vector<std::string> names;
    for (int i = 0; i < 700; ++i) names.push_back("Titel " + std::to_string(i));
    for (int i = 0; i < 700; ++i) old.push_back({"Viele", names[i].c_str(), 1000 + i});
    old.push_back({"Band", "Lied", 12});
    CarriedMarks m = readMarks(writeList(dir + "/a.dat", old, 100));
    EXPECT_EQ(m.records(), old.size());

    struct Case {
        const char* interpret;
        const char* titel;
        std::int32_t intro;
    };
    const Case cases[] = {
        {"Band", "Lied", 10},   // the first of three equal ones
        {"Band", "Lied", 10},   // again, now right behind the first
        {"AB", "C", 20},        // the split between the names counts
        {"A", "BC", 30},
        {"Band", "lied", 40},   // byte-equal: case counts
        {"", "Ohne", 50},       // empty names
        {"Band", "", 60},
        {"Band", "Neu", -1},    // not there
        {"Viele", "Titel 5", 1005},
        {"Viele", "Titel 6", 1006},  // in the old order
        {"Viele", "Titel 699", 1699},
        {"Viele", "Titel 3", 1003},  // back again
        {"Band", "Lied", 10},   // the last equal one never wins, also when it is next in order
        {"Band", "Lied", 10},
    };
    for (const Case& c : cases) EXPECT_EQ(carried(m, c.interpret, c.titel), c.intro) << c.interpret << "|" << c.titel;
    // The old order all the way through.
    for (int i = 0; i < 700; ++i) ASSERT_EQ(carried(m, "Viele", names[i]), 1000 + i) << i;
}

TEST(CarriedMarks, AnEmptyOrUnreadableOldListCarriesNothing) {
    const std::string dir = testing::makeTempDir("marks");
    CarriedMarks empty = readMarks(writeList(dir + "/leer.dat", {}));
    EXPECT_EQ(carried(empty, "Band", "Lied"), -1);
    CarriedMarks fromFolder;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_FALSE(fromFolder.read(fd));
    ::close(fd);
    EXPECT_EQ(carried(fromFolder, "Band", "Lied"), -1);
}

// sameAs and the watch tell a list whose names or marks changed from one
// that did not; the swap relies on either to read it once more.
TEST(CarriedMarks, ChangedMarksNamesOrCountAreSeenByTheCompareAndTheWatch) {
    const std::string dir = testing::makeTempDir("marks");
    const std::vector<Old> old = {{"Band", "Eins", 1}, {"Band", "Zwei", 2}, {"Band", "Drei", 3}};
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        bool same;
    };
    const std::vector<Case> cases = {
        {"nothing", [](const std::string&) {}, true},
        {"a mark",
         [](const std::string& p) {
             EXPECT_EQ(writeTitleRecordField(p, 1, RecordField::Gespielt, 46000.5), FieldWrite::Written);
         },
         false},
        {"a name",
         [](const std::string& p) { EXPECT_TRUE(rewriteTitleRecord(p, 2, [](TitleRecord& r) { r.Titel = "Vier"; })); },
         false},
        {"one more record", [](const std::string& p) { EXPECT_TRUE(appendTitleRecord(p, record("Band", "Vier"))); },
         false},
        {"emptied", [](const std::string& p) { EXPECT_TRUE(createEmptyListFile(p)); }, false},
        {"replaced by a copy",
         [&](const std::string& p) {
             writeList(p + ".neu", old);
             ASSERT_EQ(std::rename((p + ".neu").c_str(), p.c_str()), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        const std::string path = writeList(dir + "/l.dat", old);
        ListChangeWatch watch;
        CarriedMarks m;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const ListChangeWatch::Token token = watch.watch(fd, path);
        ASSERT_TRUE(m.read(fd));
        ::close(fd);
        c.change(path);
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(m.sameAs(fd), c.same) << c.what;
        // The watch may only say "unchanged" where nothing was written (a
        // replaced file is another file, whatever it holds).
        const bool untouched = std::string(c.what) == "nothing";
        if (!untouched) {
            EXPECT_FALSE(watch.unchanged(token, fd)) << c.what;
        } else if (token.wd >= 0) {
            EXPECT_TRUE(watch.unchanged(token, fd)) << c.what;
        }
        ::close(fd);
    }
}

}  // namespace
}  // namespace qb
