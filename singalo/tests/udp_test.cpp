// Singalo's time code, received on 127.0.0.1: the target's text, a host name
// looked up without waiting, the order at a start, the position four times a
// second, "N=" around "NTC" and at the end, the alarm items and a failing
// send.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QUdpSocket>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "singalo/tests/singalo_rig.h"

namespace qb::singalo::testing {
namespace {

TEST(SingaloUdp, TargetText) {
    const struct {
        const char* text;
        const char* host;
        int port;
        bool ok;
    } cases[] = {
        {"", "255.255.255.255", 10110, true},
        {"127.0.0.1:4000", "127.0.0.1", 4000, true},
        {"beamer.local", "beamer.local", 10110, true},
        {"beamer.local:65535", "beamer.local", 65535, true},
        {"[::1]:10110", "::1", 10110, true},
        {"[fe80::1]", "fe80::1", 10110, true},
        {"::1", "::1", 10110, true},  // a bare IPv6 address: the default port
        {"host:0", "", 10110, false},
        {"host:x1", "", 10110, false},
        {":123", "", 10110, false},
        {"host:", "", 10110, false},
        {"127.0.0.1:401100", "", 10110, false},  // the port is too large: no broadcast instead
        {"127.0.0.1:-1", "", 10110, false},
        {"127.0.0.1:+80", "", 10110, false},
        {"[::1]:", "", 10110, false},
        {"[::1]x", "", 10110, false},
        {"[::1", "", 10110, false},
        {"[beamer]:80", "", 10110, false},
        {"a:b:c", "", 10110, false},
        {"mein beamer:80", "", 10110, false},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        const UdpTarget t = parseUdpTarget(c.text, &ok);
        EXPECT_EQ(t.host, c.host) << c.text;
        EXPECT_EQ(t.port, c.port) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(t.valid, c.ok) << c.text;
    }
}

// Runs the loop until the time code's lookup has ended (real time passes:
// the lookup runs on its own thread).
bool lookupEnds(SingaloRig& rig) {
    for (int i = 0; i < 2000 && rig.form().udpClient().lookingUp(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        rig.advance(10);
    }
    return !rig.form().udpClient().lookingUp();
}

TEST(SingaloUdp, AHostNameIsLookedUpWithoutWaitingAndTheTimeCodeWaitsForIt) {
    SingaloRig rig;
    rig.storeString("UDPZiel", "beamer.test:" + std::to_string(rig.udp.port()));
    rig.file("A.mp3", 60000);
    rig.file("B.mp3", 60000);
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    std::atomic<int> lookups{0};
    f.udpClient().setHostLookup([answered, &lookups](const std::string& host) {
        ++lookups;
        // A name server that answers only when the test lets it.
        answered.wait_for(std::chrono::seconds(20));
        return host == "beamer.test" ? std::string("127.0.0.1") : std::string();
    });

    f.UDPItem.click();  // returns while the name server is silent
    EXPECT_TRUE(f.udpClient().lookingUp());
    f.PlayBitBtn.click();
    rig.advance(300);  // the title plays; its time code waits
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    EXPECT_NE(f.CountdownxLabel.caption(), "Netzwerkfehler");
    EXPECT_TRUE(rig.udp.take().empty());

    answer.set_value();
    ASSERT_TRUE(lookupEnds(rig));
    const std::vector<std::string> got = rig.udp.take();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0], "S=Stop");  // in the order they were sent
    EXPECT_EQ(got[1], "R=A");
    EXPECT_EQ(got[2], "N=B");
    EXPECT_EQ(got[3], "T=50");
    EXPECT_EQ(lookups, 1);
    rig.udp.got.clear();
    f.ToneinItem.click();  // the address is known now: at once
    EXPECT_EQ(rig.udp.take(), std::vector<std::string>{"E=Tonein"});
}

TEST(SingaloUdp, ANameNotFoundShowsNetzwerkfehlerAndIsLookedUpAgain) {
    SingaloRig rig;
    rig.storeString("UDPZiel", "beamer.test:" + std::to_string(rig.udp.port()));
    rig.file("A.mp3", 60000);
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    std::atomic<bool> known{false};
    std::atomic<int> lookups{0};
    f.udpClient().setHostLookup([&](const std::string&) {
        ++lookups;
        return known ? std::string("127.0.0.1") : std::string();
    });

    f.UDPItem.click();
    ASSERT_TRUE(lookupEnds(rig));
    EXPECT_EQ(f.CountdownxLabel.caption(), "Netzwerkfehler");
    f.ToneinItem.click();  // too soon for another lookup: nowhere to send
    EXPECT_EQ(f.CountdownxLabel.caption(), "Netzwerkfehler");
    EXPECT_EQ(lookups, 1);

    known = true;  // the name server is back
    rig.advance(UdpClient::kRetryMs);
    f.ToneinItem.click();  // looked up again; the text waits for it
    ASSERT_TRUE(lookupEnds(rig));
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(rig.udp.take(), std::vector<std::string>{"E=Tonein"});
}

TEST(SingaloUdp, ATargetThatDoesNotReadSendsNothingAndSaysSo) {
    // Whatever the time code would reach: the broadcast port and the rig's.
    QUdpSocket broadcast;
    const bool listening = broadcast.bind(QHostAddress::AnyIPv4, kDefaultUdpPort);
    for (const std::string target : {"127.0.0.1:401100", "a:b:c", "[127.0.0.1]:4000"}) {
        SingaloRig rig;
        rig.storeString("UDPZiel", target);
        rig.file("A.mp3", 60000);
        rig.useFolder(1);
        rig.start();
        TWplForm& f = rig.form();
        f.UDPItem.click();
        EXPECT_EQ(f.CountdownxLabel.caption(), "Netzwerkfehler") << target;
        f.ToneinItem.click();
        EXPECT_EQ(f.CountdownxLabel.caption(), "Netzwerkfehler") << target;
        f.PlayBitBtn.click();
        rig.advance(300);
        EXPECT_TRUE(rig.udp.take().empty()) << target;
    }
    if (listening) {
        broadcast.waitForReadyRead(50);
        EXPECT_FALSE(broadcast.hasPendingDatagrams());
    }
}

TEST(SingaloUdp, AnIpv6TargetInBrackets) {
    QUdpSocket v6;
    if (!v6.bind(QHostAddress::LocalHostIPv6, 0)) GTEST_SKIP() << "no IPv6 loopback here";
    SingaloRig rig;
    rig.storeString("UDPZiel", "[::1]:" + std::to_string(v6.localPort()));
    rig.file("A.mp3", 60000);
    rig.useFolder(1);
    rig.start();
    TWplForm& f = rig.form();
    f.UDPItem.click();
    f.ToneinItem.click();
    ASSERT_TRUE(v6.waitForReadyRead(2000) || v6.hasPendingDatagrams());
    QByteArray data(static_cast<qsizetype>(v6.pendingDatagramSize()), '\0');
    v6.readDatagram(data.data(), data.size());
    EXPECT_EQ(data.toStdString(), "E=Tonein");
    EXPECT_NE(f.CountdownxLabel.caption(), "Netzwerkfehler");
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
    f.udpClient().setHostLookup([](const std::string&) { return std::string(); });
    f.UDPItem.click();
    ASSERT_TRUE(lookupEnds(rig));
    f.ToneinItem.click();
    EXPECT_EQ(f.CountdownxLabel.caption(), "Netzwerkfehler");
    f.PlayBitBtn.click();
    rig.advance(1000);  // playing on; the display writes over the text
    EXPECT_EQ(rig.player.mode(), MediaMode::Playing);
    EXPECT_NE(f.CountdownxLabel.caption(), "Netzwerkfehler");
}

}  // namespace
}  // namespace qb::singalo::testing
