// Two real processes write the same record of a list file at the same time,
// one Gespielt (as Tonello logs a title), one Intro (as Tonello_Preview marks
// it), many times each: neither change is ever lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/temp_home.h"
#include "platform/system/fixed_drives.h"
#include "tonello/library/library_scan.h"
#include "tonello/library/list_file.h"
#include "tonello/library/tests/music_files.h"

extern char** environ;

namespace qb {
namespace {

struct Writer {
    pid_t pid = 0;
    std::string outFile;
};

Writer spawnWriter(const std::vector<std::string>& args, const std::string& outFile) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Writer w;
    w.outFile = outFile;
    EXPECT_EQ(posix_spawn(&w.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return w;
}

std::string finish(const Writer& w, int& exitCode) {
    int status = 0;
    EXPECT_EQ(waitpid(w.pid, &status, 0), w.pid);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(w.outFile);
    std::string line;
    std::getline(in, line);
    return line;
}

TEST(RecordRace, GespieltAndIntroWrittenAtOnceByTwoProcessesAreBothKept) {
    const std::string dir = testing::makeTempDir();
    const std::string list = dir + "/DateilistePop.dat";
    ASSERT_TRUE(createEmptyListFile(list));
    for (int k = 0; k < 3; ++k) {
        TitleRecord r;
        r.Interpret = "Interpret";
        r.Titel = "Titel " + std::to_string(k);
        r.Outro = 4242;
        r.Pfad = "/musik/" + std::to_string(k) + ".mp3";
        ASSERT_TRUE(appendTitleRecord(list, r));
    }
    const std::string go = dir + "/go";
    constexpr int kWrites = 20000;
    const std::string n = std::to_string(kWrites);
    const Writer tonello = spawnWriter({QB_RECORD_WRITER, list, "1", "gespielt", n, go}, dir + "/gespielt.out");
    const Writer preview = spawnWriter({QB_RECORD_WRITER, list, "1", "intro", n, go}, dir + "/intro.out");
    std::ofstream(go).put('x');
    int codeT = -1, codeP = -1;
    const std::string outT = finish(tonello, codeT);
    const std::string outP = finish(preview, codeP);
    EXPECT_EQ(codeT, 0) << outT;
    EXPECT_EQ(codeP, 0) << outP;
    const TitleRecord r = *readTitleRecord(list, 1);
    EXPECT_EQ(r.Gespielt, kWrites);
    EXPECT_EQ(r.Intro, kWrites);
    EXPECT_EQ(r.Outro, 4242);
    EXPECT_EQ(r.Titel, "Titel 1");
    EXPECT_EQ(readTitleRecord(list, 0)->Intro, 0);
    EXPECT_EQ(readTitleRecord(list, 2)->Gespielt, 0);
}

// The preview marks a title over and over while scans put new lists in
// place of the old one again and again: every mark is in the list it reads
// right after writing, none falls between a scan's last read and its swap.
TEST(RecordRace, MarksWrittenWhileScansSwapTheListsAreKept) {
    const std::string dir = testing::makeTempDir();
    const std::string root = dir + "/Musik", data = dir + "/data";
    for (int k = 0; k < 3; ++k) testing::writeFile(root + "/Pop/Band_-_Titel" + std::to_string(k) + ".mp3");
    std::filesystem::create_directories(data);
    FixedDrives drives({dir});
    ASSERT_TRUE(scanLibrary({data, root, false}, drives).ok);
    const std::string list = data + "/DateilistePop.dat";
    const std::string go = dir + "/go";
    constexpr int kWrites = 5000;
    std::ofstream(go).put('x');
    // Rounds of writes until more than ten scans ran beside them: on a busy
    // machine one round may be over after a few scans.
    int scans = 0;
    for (int round = 0; round < 20 && scans <= 10; ++round) {
        const Writer preview =
            spawnWriter({QB_RECORD_WRITER, list, "1", "intro", std::to_string(kWrites), go}, dir + "/intro.out");
        for (int status = 0; waitpid(preview.pid, &status, WNOHANG) == 0;) {
            ASSERT_TRUE(scanLibrary({data, root, false}, drives).ok);
            ++scans;
        }
        std::ifstream in(preview.outFile);
        std::string out;
        std::getline(in, out);
        ASSERT_EQ(out.substr(0, 2), "OK") << out << " in round " << round << ", after " << scans << " scans";
        ASSERT_EQ(readTitleRecord(list, 1)->Intro, kWrites);
    }
    EXPECT_GT(scans, 10);
    EXPECT_EQ(readTitleRecord(list, 1)->Titel, "Titel1");
}

}  // namespace
}  // namespace qb
