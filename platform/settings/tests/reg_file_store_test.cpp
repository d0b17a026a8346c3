/*
 * Exercises RegFileStore against real temporary folders: how a key maps to a file, which names are
 * refused, and the exact bytes and folder mode of a first write. Further tests cover round trips,
 * merging between writers and between keys sharing a file, keeping foreign lines, reading damaged
 * files, writing through a symbolic link and leaving an unreadable file alone. The last two tests
 * run reg_writer_helper, a separate program found beside this test executable, through startWriter
 * and waitExit, to check concurrent writers and writers killed mid-write. Each test builds its
 * stores on its own folder from testing::makeTempDir, so tests do not share files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/core/text.h"
#include "platform/settings/reg_file_store.h"
#include "platform/testing/temp_home.h"

// Declared for posix_spawn, which hands the helper this process's environment unchanged.
extern char** environ;

namespace qb {
namespace {

namespace fs = std::filesystem;

const std::string kKey = "Software\\Quillbrook\\Orvelia";

// A failed read is recorded as a non-fatal failure and s is returned as readFile left it, so the
// comparison that follows fails as well.
std::string fileText(const std::string& path) {
    std::string s;
    EXPECT_TRUE(text::readFile(path, s)) << path;
    return s;
}

// Starts the writer helper that is built beside this test program.
pid_t startWriter(const std::vector<std::string>& args) {
    // Located through /proc/self/exe, which exists on Linux, so the helper is found from the test
    // program's own path rather than the working directory.
    const std::string helper = (fs::read_symlink("/proc/self/exe").parent_path() / "reg_writer_helper").string();
    // posix_spawn takes non-const char pointers; helper and the strings in args outlive the call,
    // and the list ends in the required null pointer.
    std::vector<char*> argv{const_cast<char*>(helper.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv.data(), environ), 0) << helper;
    return pid;
}

int waitExit(pid_t pid) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status, or -1 when the process did not exit normally, for example when it was
    // killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RegFileStore, FolderComesFromXdgConfigHome) {
    // Expects XDG_CONFIG_HOME to be set in the test's environment. Only the last part of the key
    // names the file, so the full path and the bare name map to the same Orvelia.reg.
    EXPECT_EQ(RegFileStore::defaultFolder(), std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quillbrook");
    RegFileStore store;
    EXPECT_EQ(store.fileFor(kKey), store.folder() + "/Orvelia.reg");
    EXPECT_EQ(store.fileFor("Orvelia"), store.folder() + "/Orvelia.reg");
}

TEST(RegFileStore, MissingKeyAndUnsafeNames) {
    // The Quillbrook folder under the new temporary directory is not created here, and reading
    // still yields nullopt.
    RegFileStore store(testing::makeTempDir("reg") + "/Quillbrook");
    EXPECT_EQ(store.readKey(kKey), std::nullopt);
    EXPECT_EQ(store.readKey("Software\\Quillbrook\\Nowhere"), std::nullopt);
    // One name per refusal: an empty last part, "..", ".", a slash and a control character (a
    // newline). Each gives no file name, no write and no read.
    for (const std::string bad : {"Software\\", "Software\\..", "Software\\.", "Software\\a/b", "Software\\x\ny"}) {
        EXPECT_EQ(store.fileFor(bad), "") << bad;
        EXPECT_FALSE(store.writeValues(bad, {{"A", RegValue::ofDword(1)}})) << bad;
        EXPECT_EQ(store.readKey(bad), std::nullopt) << bad;
    }
    // Nothing is written in the parent of the store's folder either.
    EXPECT_FALSE(fs::exists(store.folder() + "/../b.reg"));
}

TEST(RegFileStore, WritesTheExactFileInANewPrivateFolder) {
    // Two folder levels that do not exist yet, so the write has to create them.
    const std::string folder = testing::makeTempDir("reg") + "/deeper/Quillbrook";
    RegFileStore store(folder);
    ASSERT_TRUE(
        store.writeValues(kKey, {{"Top", RegValue::ofDword(0)},
                                 {"Musikordner", RegValue::ofString("/home/dj/Musik")},
                                 {"Start", RegValue::ofBinary({0x9a, 0x99, 0x99, 0x99, 0x59, 0x2e, 0xe6, 0x40})}}));
    // The values appear in name order whatever order they were given in, with the escapes and
    // lowercase hex of reg::format.
    EXPECT_EQ(fileText(folder + "/Orvelia.reg"),
              "REGEDIT4\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Quillbrook\\Orvelia]\n"
              "\"Musikordner\"=\"/home/dj/Musik\"\n"
              "\"Start\"=hex:9a,99,99,99,59,2e,e6,40\n"
              "\"Top\"=dword:00000000\n");
    // Only the permission bits are compared: the folder is expected to be 0700.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // Only the data file and its lock remain: no temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Orvelia.reg", "Orvelia.reg.lock"}));
}

TEST(RegFileStore, ValuesRoundTripThroughTheFile) {
    const std::string folder = testing::makeTempDir("reg");
    // Covers each escape path: quotes, backslashes including a trailing pair, UTF-8, an empty
    // string, CR LF and LF inside a string, and an empty byte list, plus a dword that needs all
    // eight digits and zero.
    const RegValues values{{"Dword", RegValue::ofDword(0xfffffb00)},
                           {"Zero", RegValue::ofDword(0)},
                           {"Quotes", RegValue::ofString("Er sagte \"Hallo\"")},
                           {"Backslashes", RegValue::ofString("C:\\Musik\\\\")},
                           {"Umlauts", RegValue::ofString("Größte Hits – Ä Ö Ü ß")},
                           {"Empty", RegValue::ofString("")},
                           {"Lines", RegValue::ofString("eins\r\nzwei\n")},
                           {"Start", RegValue::ofBinary({0x9a, 0x99, 0x99, 0x99, 0x59, 0x2e, 0xe6, 0x40})},
                           {"NoBytes", RegValue::ofBinary({})}};
    ASSERT_TRUE(RegFileStore(folder).writeValues(kKey, values));
    EXPECT_EQ(RegFileStore(folder).readKey(kKey), values);
    // An empty write still creates the key.
    ASSERT_TRUE(RegFileStore(folder).writeValues("Software\\Quillbrook\\Singalo", {}));
    // A key whose section has no values reads as an empty map, not as nullopt.
    EXPECT_EQ(RegFileStore(folder).readKey("Software\\Quillbrook\\Singalo"), RegValues{});
}

TEST(RegFileStore, AWriterKeepsEveryOtherValue) {
    const std::string folder = testing::makeTempDir("reg");
    RegFileStore a(folder), b(folder);
    ASSERT_TRUE(a.writeValues(kKey, {{"Top", RegValue::ofDword(1)}, {"EqEin", RegValue::ofDword(1)}}));
    // eqein differs from a's EqEin only in case, so it replaces it, and its spelling is the one
    // kept.
    ASSERT_TRUE(b.writeValues(kKey, {{"PreviewSD", RegValue::ofString("USB")}, {"eqein", RegValue::ofDword(0)}}));
    // A key of another path whose last part is the same shares the file, and
    // neither loses the other.
    ASSERT_TRUE(b.writeValues("Software\\Other\\Orvelia", {{"Top", RegValue::ofDword(9)}}));
    EXPECT_EQ(a.readKey(kKey), (RegValues{{"Top", RegValue::ofDword(1)},
                                          {"PreviewSD", RegValue::ofString("USB")},
                                          {"eqein", RegValue::ofDword(0)}}));
    // The key is found regardless of case, and this second section keeps its own Top of 9 while
    // the first keeps 1.
    EXPECT_EQ(a.readKey("software\\OTHER\\Orvelia"), (RegValues{{"Top", RegValue::ofDword(9)}}));
}

TEST(RegFileStore, ARewriteKeepsForeignValuesAndComments) {
    const std::string folder = testing::makeTempDir("reg");
    const std::string path = folder + "/Orvelia.reg";
    const std::string head = "REGEDIT4\n; Notiz\n\n[HKEY_CURRENT_USER\\" + kKey + "]\n";
    // Values of types the store does not read, which must come back byte for byte.
    const std::string foreign = "\"Pfad\"=hex(2):25,00,00,00\n\"Mehr\"=hex(7):61,00,00,00,00,00\n";
    { std::ofstream(path, std::ios::binary) << head << foreign << "\"Top\"=dword:00000001\n"; }
    ASSERT_TRUE(RegFileStore(folder).writeValues(kKey, {{"Top", RegValue::ofDword(3)}}));
    // Only the Top line changes; the comment, the header and the foreign lines stay where they
    // were.
    EXPECT_EQ(fileText(path), head + foreign + "\"Top\"=dword:00000003\n");
}

TEST(RegFileStore, GarbageFilesGiveWhatIsReadable) {
    const std::string folder = testing::makeTempDir("reg");
    const std::string path = folder + "/Orvelia.reg";
    RegFileStore store(folder);
    // None holds a complete header of the key: empty text, REGEDIT4 alone, random bytes, and a
    // header cut before its closing bracket.
    const std::string garbage[] = {"", "REGEDIT4",
                                   "\x01\x02\xff\xfe[[[]]]\"\"==", "[HKEY_CURRENT_USER\\Software\\Quill"};
    for (const auto& g : garbage) {
        { std::ofstream(path, std::ios::binary) << g; }
        EXPECT_EQ(store.readKey(kKey), std::nullopt) << g;
    }
    {
        // A junk first line, a good dword, and a string cut off before its closing quote at the
        // end of the file.
        std::ofstream(path, std::ios::binary)
            << "\x01\x02\n[HKEY_CURRENT_USER\\" << kKey << "]\n\"A\"=dword:00000007\n\"B\"=\"cut";
    }
    // The cut string is dropped, not read as a shorter value.
    EXPECT_EQ(store.readKey(kKey), (RegValues{{"A", RegValue::ofDword(7)}}));
    ASSERT_TRUE(store.writeValues(kKey, {{"C", RegValue::ofString("neu")}}));
    // The rewrite keeps A and adds C, and the cut line still does not read back as a value.
    EXPECT_EQ(store.readKey(kKey), (RegValues{{"A", RegValue::ofDword(7)}, {"C", RegValue::ofString("neu")}}));
}

TEST(RegFileStore, AFileBehindALinkStaysALink) {
    const std::string folder = testing::makeTempDir("reg");
    const std::string elsewhere = testing::makeTempDir("dotfiles") + "/Orvelia.reg";
    { std::ofstream(elsewhere) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\" << kKey << "]\n\"A\"=dword:00000001\n"; }
    // The store's file is a symbolic link to a file in another folder.
    fs::create_symlink(elsewhere, folder + "/Orvelia.reg");
    ASSERT_TRUE(RegFileStore(folder).writeValues(kKey, {{"B", RegValue::ofDword(2)}}));
    // The link itself is not replaced by a regular file, and reading through it shows both the old
    // A and the new B.
    EXPECT_TRUE(fs::is_symlink(folder + "/Orvelia.reg"));
    EXPECT_EQ(RegFileStore(folder).readKey(kKey),
              (RegValues{{"A", RegValue::ofDword(1)}, {"B", RegValue::ofDword(2)}}));
}

TEST(RegFileStore, UnreadableFileIsNotOverwritten) {
    // The mode does not stop root, so the write could not fail there.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string folder = testing::makeTempDir("reg");
    const std::string path = folder + "/Orvelia.reg";
    { std::ofstream(path) << "REGEDIT4\n"; }
    // Mode 0 makes the file unreadable even for its owner, so the writer cannot learn its values,
    // and the write is expected to fail.
    chmod(path.c_str(), 0);
    EXPECT_FALSE(RegFileStore(folder).writeValues(kKey, {{"A", RegValue::ofDword(1)}}));
    // Restored so that fileText can read the file and check that it is unchanged.
    chmod(path.c_str(), 0600);
    EXPECT_EQ(fileText(path), "REGEDIT4\n");
}

// Two processes write their own values of one key at the same moment, many
// times over; the lock must make every write see the other's last values.
TEST(RegFileStore, TwoProcessesWritingAtOnceLoseNothing) {
    const std::string folder = testing::makeTempDir("reg");
    // The go file is created only after both helpers are spawned; each helper gets its path.
    const std::string go = folder + "/go";
    const int count = 200;
    // Helper arguments as used here: folder, key, a name prefix, a count and the go path.
    const pid_t a = startWriter({folder, kKey, "A", std::to_string(count), go});
    const pid_t b = startWriter({folder, kKey, "B", std::to_string(count), go});
    { std::ofstream(go) << "go"; }
    EXPECT_EQ(waitExit(a), 0);
    EXPECT_EQ(waitExit(b), 0);
    const auto values = RegFileStore(folder).readKey(kKey);
    ASSERT_TRUE(values);
    RegValues expected;
    // Expects each writer's last ten rounds: with 200 rounds and names made of the prefix plus i
    // mod 10, A3 must hold 193 and B9 must hold 199, and none of the twenty names may be missing.
    for (int i = count - 10; i < count; ++i) {
        expected[std::string("A").append(std::to_string(i % 10))] = RegValue::ofDword(static_cast<std::uint32_t>(i));
        expected[std::string("B").append(std::to_string(i % 10))] = RegValue::ofDword(static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(*values, expected);
}

// A writer killed at any moment leaves a whole file: the old one or the new.
TEST(RegFileStore, AKilledWriterLeavesAWholeFile) {
    const std::string folder = testing::makeTempDir("reg");
    RegFileStore store(folder);
    ASSERT_TRUE(store.writeValues(kKey, {{"Keep", RegValue::ofString("alt")}}));
    for (int round = 0; round < 5; ++round) {
        // A count of 0, an empty go path and a sixth argument of 200000, which the checks below
        // expect as the length of WPad.
        const pid_t w = startWriter({folder, kKey, "W", "0", "", "200000"});
        // Delays of 30, 47, 64, 81 and 98 ms spread the kill over different moments of the write.
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 17 * round));
        kill(w, SIGKILL);
        waitpid(w, nullptr, 0);
        const auto values = store.readKey(kKey);
        ASSERT_TRUE(values) << round;
        // Keep was written before any helper ran and must survive every kill.
        EXPECT_EQ(values->at("Keep"), RegValue::ofString("alt"));
        // WPad exists only if the helper's write completed; when it does, it must be whole, 200000
        // copies of one character and never a part.
        if (values->count("WPad")) {
            const std::string& pad = values->at("WPad").str;
            EXPECT_EQ(pad.size(), 200000u);
            EXPECT_EQ(pad.find_first_not_of(pad[0]), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace qb
