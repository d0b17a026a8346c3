// Singalo's time code, received on 127.0.0.1: the order at a start, the
// position four times a second, "N=" around "NTC" and at the end, the alarm
// items and a failing send.
#include <gtest/gtest.h>

#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

TEST(SingaloUdp, TargetText) {
    const struct {
        const char* text;
        const char* host;
        int port;
        bool ok;
    } cases[] = {{"", "255.255.255.255", 10110, true},     {"127.0.0.1:4000", "127.0.0.1", 4000, true},
                 {"beamer.local", "beamer.local", 10110, true}, {"host:0", "255.255.255.255", 10110, false},
                 {"host:x1", "255.255.255.255", 10110, false},  {":123", "255.255.255.255", 10110, false}};
    for (const auto& c : cases) {
        bool ok = false;
        const UdpTarget t = parseUdpTarget(c.text, &ok);
        EXPECT_EQ(t.host, c.host) << c.text;
        EXPECT_EQ(t.port, c.port) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(SingaloUdp, StartOrderPositionsAndStop) {
    SingaloRig rig;
    rig.file("Party_NTC/Tanz_Lied.mp3", 60000);
    rig.file("Party_NTC/Xylo NTC Pause.mp3", 60000);
    rig.file("Party_NTC/Zum Schluss.mp3", 60000);
    rig.useFolder(1, "Party_NTC");
    rig.start();
    TWplForm& f = rig.form();
    EXPECT_FALSE(f.ToneinItem.enabled());
    f.UDPItem.click();
    EXPECT_TRUE(f.UDPLabel.visible());
    EXPECT_TRUE(f.ToneinItem.enabled());
    ASSERT_TRUE(rig.select("Tanz Lied"));
    f.PlayBitBtn.click();
    rig.advance(990);
    std::vector<std::string> got = rig.udp.take();
    ASSERT_GE(got.size(), 7u);
    EXPECT_EQ(got[0], "S=Stop");
    EXPECT_EQ(got[1], "O=Tanz Lied");    // the path holds "NTC"
    EXPECT_EQ(got[2], "N=Zum Schluss");  // the next one's title holds "NTC": the one after it
    std::vector<std::string> positions(got.begin() + 3, got.end());
    ASSERT_EQ(positions.size(), 4u);  // four a second
    EXPECT_EQ(positions[0], "T=50");  // the first check, 50 ms in
    EXPECT_EQ(positions[1], "T=250");
    EXPECT_EQ(positions[3], "T=750");

    // The last title names no next one.
    rig.udp.got.clear();
    ASSERT_TRUE(rig.select("Zum Schluss"));
    f.PlayBitBtn.click();
    got = rig.udp.take();
    EXPECT_EQ(got, (std::vector<std::string>{"S=Stop", "O=Zum Schluss"}));
    rig.udp.got.clear();
    f.ToneinItem.click();
    f.TonausItem.click();
    f.StopBitBtn.click();
    EXPECT_EQ(rig.udp.take(), (std::vector<std::string>{"E=Tonein", "A=Tonaus", "S=Stop"}));

    // Off: nothing goes out, the alarm items are disabled.
    rig.udp.got.clear();
    f.UDPItem.click();
    f.PlayBitBtn.click();
    rig.advance(500);
    EXPECT_TRUE(rig.udp.take().empty());
    EXPECT_FALSE(f.TonausItem.enabled());
}

TEST(SingaloUdp, RTitleAndNextAroundNtc) {
    SingaloRig rig;
    rig.file("A.mp3", 60000);
    rig.file("B NTC.mp3", 60000);
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    f.UDPItem.click();
    f.PlayBitBtn.click();  // "A": the next is "B NTC" with nothing after it
    EXPECT_EQ(rig.udp.take(), (std::vector<std::string>{"S=Stop", "R=A"}));
}

TEST(SingaloUdp, ASendThatFailsShowsNetzwerkfehler) {
    SingaloRig rig;
    rig.storeString("UDPZiel", "host.invalid:4000");  // no such host
    rig.file("A.mp3", 60000);
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    f.UDPItem.click();
    f.ToneinItem.click();
    EXPECT_EQ(f.CountdownxLabel.caption(), "Netzwerkfehler");
    f.PlayBitBtn.click();
    rig.advance(1000);  // playing on; the display writes over the text
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    EXPECT_NE(f.CountdownxLabel.caption(), "Netzwerkfehler");
}

}  // namespace
}  // namespace qb::singalo::testing
