// No start runs inside another: a box shown on the way of a start lets the
// event loop run (a real box has its own loop), and a message that arrives
// meanwhile waits until the start is done, then is carried out.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "shared/protocol/commands.h"
#include "singalo/tests/singalo_rig.h"
#include "singalo/tvz_form.h"

namespace qb::singalo::testing {
namespace {

namespace cmd = protocol::singalo_cmd;

// Message boxes that, while open, let pending messages run once.
struct NestingDialogs : ScriptedDialogs {
    std::function<void()> whileOpen;
    int messageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon,
                   int defaultButton) override {
        if (auto f = std::exchange(whileOpen, nullptr)) f();
        return ScriptedDialogs::messageBox(text, caption, buttons, icon, defaultButton);
    }
};

int kinoluxStarts(const SingaloRig& rig) {
    int n = 0;
    for (const auto& s : rig.starter.recording.starts) n += s.program == "Kinolux" ? 1 : 0;
    return n;
}

TEST(SingaloOneAtATime, AMessageDuringTheFailedMarksSaveOfAStartWaitsForIt) {
    struct Case {
        const char* name;
        std::uint32_t wParam;  // what arrives while the box is open
        const char* expectedVideo;
    };
    const Case cases[] = {
        {"MIDI Play", 0x91u | (22u << 8) | (100u << 16), "B_Film.mp4"},
        {"an announced video (41)", cmd::StartAnnouncedVideo, "Clip.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingaloRig rig;
        NestingDialogs dialogs;
        rig.services.dialogs = &dialogs;
        rig.file("A_Film.mp4", 60000);
        rig.file("B_Film.mp4", 60000);
        const std::string clip = rig.file("Angesagt/Clip.mp4", 30000);
        std::ofstream(rig.media + "/A_Film.txt", std::ios::binary) << "00:10.0 Eins\r\n";
        std::ofstream(rig.media + "/B_Film.txt", std::ios::binary) << "00:20.0 Zwei\r\n";
        rig.useFolder(1);
        rig.start();
        ASSERT_TRUE(rig.select("A Film"));
        rig.form().PlayBitBtn.click();
        // The marks of A are changed; saving them will fail (a full disk).
        rig.program->VZForm->ZeitRichEdit.setLine(0, "00:10.0 Eins, mit einem Namen, der nicht mehr passt");
        ASSERT_TRUE(rig.select("B Film"));
        if (c.wParam == cmd::StartAnnouncedVideo) rig.bus.sendCopyData(rig.form().Handle, 0, clip);

        int startsWhileOpen = -1;
        dialogs.whileOpen = [&] {
            const int before = kinoluxStarts(rig);
            rig.bus.postMessage(rig.form().Handle, c.wParam, 0);
            rig.loop.processPending();
            startsWhileOpen = kinoluxStarts(rig) - before;
        };
        const int before = kinoluxStarts(rig);
        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        rig.form().PlayBitBtn.click();  // B: saving A's marks fails, a question
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        rig.loop.runUntilIdle();

        ASSERT_NE(dialogs.last(DialogKind::Message), nullptr);
        // The host is asked whether the marks that could not be written go.
        EXPECT_EQ(dialogs.last(DialogKind::Message)->text, "Die Marken konnten nicht gespeichert werden. Verwerfen?");
        EXPECT_EQ(startsWhileOpen, 0) << "a start ran inside the start of B";
        // B started, then what came during its box, after it.
        EXPECT_EQ(kinoluxStarts(rig) - before, 2);
        const std::vector<std::string> args = rig.kinoluxArgs();
        ASSERT_FALSE(args.empty());
        EXPECT_EQ(std::filesystem::path(args[0]).filename(), c.expectedVideo);
    }
}

}  // namespace
}  // namespace qb::singalo::testing
