// Singalo's first start without a folder: a music folder without music gets
// the demo library offered, once; "Ja" makes it with the real maker while the
// window goes on, and the karaoke folder's offer follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/settings/settings_key.h"
#include "platform/system/fixed_known_folders.h"
#include "platform/system/system_processes.h"
#include "shared/first_start/demo_offer.h"
#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

namespace fs = std::filesystem;

int demoQuestions(const ScriptedDialogs& d) {
    return static_cast<int>(std::count_if(d.calls().begin(), d.calls().end(), [](const DialogCall& c) {
        return c.kind == DialogKind::Message && c.text.find("Eine Demo-Bibliothek") != std::string::npos;
    }));
}

std::string storedAnswer(SingaloRig& rig) {
    std::string answer;
    SettingsKey(rig.settings, kSettingsKey).readString(DemoOffer::kAnswerValue, answer);
    return answer;
}

TEST(SingaloDemo, TheDemoLibraryIsOfferedOnceWhenNoFolderIsChosenAndTheMusicFolderHoldsNoMusic) {
    struct Case {
        const char* name;
        bool song;        // an MP3 below the music folder
        bool ownFolder;   // a root folder chosen before
        const char* stored;
        bool asked;
    };
    const Case cases[] = {
        {"nothing there", false, false, "", true},
        {"a song there", true, false, "", false},
        {"a folder chosen", false, true, "", false},
        {"answered Nein before", false, false, "Nein", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingaloRig rig;
        FixedKnownFolders folders;
        folders.setMusic(rig.media);
        rig.services.folders = &folders;
        if (c.song) rig.file("Pop/Lied.mp3");
        if (c.ownFolder) rig.useFolder(1, "Eigenes");
        if (*c.stored) rig.storeString(DemoOffer::kAnswerValue, c.stored);
        rig.dialogs.answerMessage(mrNo);
        rig.start();
        rig.advance(1000);
        ASSERT_EQ(demoQuestions(rig.dialogs), c.asked ? 1 : 0);
        EXPECT_TRUE(rig.starter.recording.runs.empty()) << "nothing is made without a Ja";
        if (!c.asked) continue;
        EXPECT_EQ(rig.dialogs.last(DialogKind::Message)->caption, "Singalo");
        EXPECT_EQ(storedAnswer(rig), "Nein");
        // The next start asks no more.
        rig.program.reset();
        rig.start();
        rig.advance(1000);
        EXPECT_EQ(demoQuestions(rig.dialogs), 1);
        EXPECT_EQ(rig.dialogs.count(DialogKind::Message), 1);
    }
}

// Starts programs as the rig does, but runs children (the maker) for real,
// beside the built programs.
struct RealChildren final : Processes {
    RealChildren(Processes& s, std::string binDir) : starts(s), real(std::move(binDir)) {}
    void start(const std::string& program, const std::vector<std::string>& args) override {
        starts.start(program, args);
    }
    std::unique_ptr<OwnedProcess> startOwned(const std::string& program,
                                             const std::vector<std::string>& args) override {
        return starts.startOwned(program, args);
    }
    bool canStart(const std::string& program) const override { return real.canStart(program); }
    std::unique_ptr<ChildProcess> run(const std::string& program, const std::vector<std::string>& args,
                                      const Environment& env = {}) override {
        return real.run(program, args, env);
    }
    Processes& starts;
    SystemProcesses real;
};

TEST(SingaloDemo, JaMakesTheDemoLibraryWhileTheWindowGoesOnAndItsKaraokeFolderIsOfferedThen) {
    SingaloRig rig;
    FixedKnownFolders folders;
    const std::string music = rig.media + "/Musik";  // not there yet: the maker makes it
    folders.setMusic(music);
    rig.services.folders = &folders;
    RealChildren processes(rig.starter, std::getenv("QB_BIN_DIR"));
    rig.services.processes = &processes;
    rig.dialogs.answerMessage(mrYes);  // the demo library
    rig.dialogs.answerMessage(mrYes);  // its karaoke folder
    rig.start();
    ASSERT_EQ(demoQuestions(rig.dialogs), 1);
    EXPECT_EQ(storedAnswer(rig), "Ja");

    // Singalo's start has ended while the maker runs: its events go on, the
    // progress shows in the status bar.
    bool progressShown = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (rig.dialogs.count(DialogKind::Message) < 2 && std::chrono::steady_clock::now() < deadline) {
        rig.advance(DemoOffer::kPollMs);
        progressShown = progressShown ||
                        rig.form().StatusBar1.panelText(0).find("Demo-Bibliothek wird erzeugt") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(progressShown);
    ASSERT_EQ(rig.dialogs.count(DialogKind::Message), 2) << "the karaoke folder was not offered";
    EXPECT_NE(rig.dialogs.last(DialogKind::Message)->text.find("Karaoke-Ordner"), std::string::npos);
    const std::string karaoke = music + "/Quillbrook Demo/Karaoke/";
    EXPECT_EQ(rig.form().Ordner[0], karaoke);
    ASSERT_TRUE(rig.form().waitForFolders(10000));
    const std::vector<std::string> titles = rig.titles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "01 Nora Lind - Sternenlied"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "02 Die Countdowns - Zehn bis Eins"), titles.end());
}

}  // namespace
}  // namespace qb::singalo::testing
