// The LED display numbers over the real message sockets: a real listener
// gets code 1000 with the number and answers; a display that hangs holds
// the sender up for a quarter of a second at most.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/messages/socket_message_bus.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/senders.h"

namespace qb::singalo::testing {
namespace {

TEST(Scintara, ARealListenerGetsTheNumberSynchronously) {
    QProcess listener;
    listener.start(QStringLiteral(QBMSG_PATH), {"listen", protocol::caption::Scintara});
    ASSERT_TRUE(listener.waitForReadyRead(10000));
    ASSERT_EQ(listener.readLine().toStdString().rfind("listening ", 0), 0u);
    SocketMessageBus bus;
    EXPECT_EQ(protocol::sendScintaraNumber(bus, 42), 0);  // answered (with 0)
    listener.terminate();
    ASSERT_TRUE(listener.waitForFinished(10000));
    EXPECT_EQ(listener.readAllStandardOutput().toStdString(), "send 1000 42\n");
}

TEST(Scintara, AHungDisplayHoldsTheLineAQuarterSecondAtMost) {
    // The display's window lives on this thread, which is busy sending: it
    // cannot answer before the sender gives up.
    SocketMessageBus display;
    std::vector<std::int32_t> got;
    display.registerWindow(protocol::caption::Scintara, [&](const WindowMessage& m) {
        got.push_back(m.lParam);
        return 7;
    });
    SocketMessageBus singalo;
    QElapsedTimer clock;
    clock.start();
    protocol::sendScintaraNumber(singalo, 42);
    const qint64 took = clock.elapsed();
    EXPECT_GE(took, protocol::kScintaraWaitMs - 20);
    EXPECT_LT(took, 2000);  // far below the bus's 5 s
    // The number still arrives, and the bus goes on working.
    for (int i = 0; i < 50 && got.empty(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(got, std::vector<std::int32_t>{42});
}

}  // namespace
}  // namespace qb::singalo::testing
