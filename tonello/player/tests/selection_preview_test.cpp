// Pre-listening: the selected title goes to the window "Preview", in process
// and to a listener in another process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/messages/socket_message_bus.h"
#include "platform/messages/tests/peer_process.h"
#include "shared/protocol/commands.h"
#include "tonello/library/title_item.h"
#include "tonello/player/tests/selection_fixture.h"

namespace qb::tonello::testing {
namespace {

namespace fs = std::filesystem;

// Registers a window named "Preview" on the machine's bus and keeps every message it gets; the
// destructor unregisters it, so the callback holding this does not outlive the object.
struct FakePreview {
    explicit FakePreview(Machine& m) : machine(m) {
        handle = m.messages.registerWindow("Preview", [this](const WindowMessage& msg) {
            got.push_back(msg);
            return 0;
        });
    }
    ~FakePreview() { machine.messages.unregisterWindow(handle); }
    Machine& machine;
    WindowHandle handle = 0;
    std::vector<WindowMessage> got;
};

void pages(Machine& m) {
    writeList(m, "A", {{"Elvis", "Hound Dog"}});
    // B's titles sort as ABBA, Cher, Nena, so a list index differs from the record number.
    writeList(m, "B", {{"Cher", "Believe"}, {"ABBA", "Waterloo"}, {"Nena", "Irgendwie"}});
}

TEST(TonelloPreview, WithoutAWindowPreviewNothingHappens) {
    Machine m;
    pages(m);
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    // No "Preview" window is registered, so the click sends nothing and PreviewActive stays false.
    t.form().VorhoerItem.click();
    m.loop.processPending();
    EXPECT_FALSE(t.form().PreviewActive);
}

TEST(TonelloPreview, LibraryTitleGoesAsRecordAndPage) {
    Machine m;
    pages(m);
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    FakePreview preview(m);
    TMPlayForm& f = t.form();
    // Page 1 sorted: ABBA (record 1), Cher (0), Nena (2).
    f.DateiListBox.selectItem(1);
    f.VorhoerItem.click();
    m.loop.processPending();
    ASSERT_EQ(preview.got.size(), 1u);
    EXPECT_EQ(preview.got[0].kind, MessageKind::PlayerCmd);
    EXPECT_EQ(preview.got[0].wParam, protocol::preview_cmd::PlayTitle);
    // lParam packs record + 65536 × page: item 1 is Cher, record 0 of page 1, giving 65536.
    EXPECT_EQ(preview.got[0].lParam, 0 + 65536 * 1);
    EXPECT_TRUE(f.PreviewActive);

    // "Weiter/Vorh." moves on to Nena (record 2), and on the last item stays.
    f.VorhoerwSpeedButton.click();
    // The tool button moves from Cher to Nena (2 + 65536); the menu item on the last item stays
    // and sends Nena again.
    f.VorhoerwItem.click();
    m.loop.processPending();
    ASSERT_EQ(preview.got.size(), 3u);
    EXPECT_EQ(f.DateiListBox.itemIndex(), 2);
    EXPECT_EQ(preview.got[1].lParam, 2 + 65536);
    EXPECT_EQ(preview.got[2].lParam, 2 + 65536);

    // The playlist's "Vorhören" sends its selected line (columns 1..130).
    f.PlayListBox.items().add(std::string(titleItemWithoutPath(f.DateiListBox.items()[0])));
    f.PlayListBox.setItemIndex(0);
    f.VorhoerPlayPuItem.click();
    m.loop.processPending();
    ASSERT_EQ(preview.got.size(), 4u);
    // Item 0 is ABBA, record 1 of page 1, so the playlist line sends 1 + 65536.
    EXPECT_EQ(preview.got[3].lParam, 1 + 65536);
}

TEST(TonelloPreview, DownloadTitleGoesByPath) {
    Machine m;
    pages(m);
    fs::create_directories(m.home + "/Downloads");
    std::ofstream(m.home + "/Downloads/neu.mp3") << "x";
    Tonello t(m);
    ASSERT_TRUE(t.program.start());
    FakePreview preview(m);
    TMPlayForm& f = t.form();
    // With two list files, pages 0 and 1 are lists and page 2 is "Download".
    f.NachSeiteItem.click();  // page 2: "Download"
    ASSERT_EQ(f.AuswahlGroupBox.caption(), "Download");
    // Set to a non-zero value to check that pre-listening resets it to 0.
    f.DlStart = 4711;
    f.DateiListBox.selectItem(0);
    f.VorhoerPuItem.click();
    m.loop.processPending();
    ASSERT_EQ(preview.got.size(), 2u);
    // A download has no record, so its path goes first as text, then the play command with 100 in
    // the upper half of lParam and 0 below.
    EXPECT_EQ(preview.got[0].kind, MessageKind::CopyData);
    EXPECT_EQ(preview.got[0].text, m.home + "/Downloads/neu.mp3");
    EXPECT_EQ(preview.got[1].wParam, protocol::preview_cmd::PlayTitle);
    EXPECT_EQ(preview.got[1].lParam, 65536 * 100);
    EXPECT_EQ(f.DlStart, 0);
    EXPECT_TRUE(f.PreviewActive);
}

// Between real processes: a listener stands in for "Preview".
TEST(TonelloPreview, AListenerProcessReceivesThePreListen) {
    Machine m;
    pages(m);
    // Starts a separate process that listens under the name "Preview"; a zero from waitReady means
    // it did not come up.
    qb::testing::PeerProcess peer({"listen", "Preview"});
    ASSERT_NE(peer.waitReady(), 0u);
    SocketMessageBus bus;
    Tonello t(m);
    // The socket bus replaces the machine's bus before start, so the program's messages leave the
    // process.
    t.services.messages = &bus;
    ASSERT_TRUE(t.program.start());
    TMPlayForm& f = t.form();
    f.DateiListBox.selectItem(2);  // Nena, record 2 of page 1
    f.VorhoerItem.click();
    ASSERT_TRUE(peer.waitMessages(1));
    // The last number is lParam for Nena, record 2 of page 1: 2 + 65536 = 65538.
    EXPECT_EQ(peer.messages()[0], "1 0 1 " + std::to_string(2 + 65536) + " -");
    EXPECT_TRUE(f.PreviewActive);
}

}  // namespace
}  // namespace qb::tonello::testing
