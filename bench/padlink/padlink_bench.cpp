// Padlink's figures (run by hand: build/bin/qb_padlink_bench):
//  - latency: from raw MIDI bytes written to a running Padlink process to the
//    message arriving in an "Orvelia" window of this process, one message at
//    a time (median, 99th percentile and maximum over 1,000 controllers);
//  - burst: 1,000 controllers written at once until the last has arrived
//    (median of 20 bursts), all in order;
//  - in process: reading, mapping (20 lines) and routing one message, posts
//    going into an in-process bus (the cost inside Padlink without sockets).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "padlink/midi_byte_reader.h"
#include "padlink/padlink_program.h"
#include "platform/core/virtual_loop.h"
#include "platform/messages/local_message_bus.h"
#include "platform/messages/socket_message_bus.h"

namespace {

// Sorts a copy and picks the element at index floor(p * n), clamped to the last one. For n = 1000:
// p = 0.5 gives index 500, p = 0.99 gives 990, and p = 1.0 gives 1000, clamped to 999, which is
// the maximum. An empty vector gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The predicate is checked before each round of Qt events, so an already true predicate returns at
// once. Returns false only after more than timeoutMs have passed.
bool pumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Runs the same program on a VirtualLoop with a LocalMessageBus, so no sockets or child process
// take part. Each delivery to "Orvelia" increments received.
int inProcess() {
    qb::VirtualLoop loop;
    qb::LocalMessageBus bus(loop);
    std::uint64_t received = 0;
    bus.registerWindow("Orvelia", [&](const qb::WindowMessage&) { return static_cast<std::int32_t>(++received); });
    // The map file is named after the process id, so two runs at once do not share a file.
    const std::string map = "/tmp/padlink-bench-" + std::to_string(::getpid()) + ".txt";
    if (FILE* f = std::fopen(map.c_str(), "w")) {
        for (int i = 0; i < 20; ++i) std::fprintf(f, "144 %d 145 %d\n", i, 100 - i);
        std::fclose(f);
    }
    qb::Services services;
    services.loop = &loop;
    services.messages = &bus;
    qb::padlink::PadlinkProgram program(services, map);
    // Returns 1 when the program does not reach Running.
    if (program.start() != qb::padlink::PadlinkProgram::Start::Running) return 1;
    qb::padlink::MidiByteReader reader([&](std::uint32_t p) { program.midiIn(p); });
    constexpr int kMessages = 1'000'000;
    // Only the first byte is a status byte. The check at the end expects each following pair to
    // come out as one message under that status (MIDI running status).
    std::vector<std::uint8_t> bytes{0xB1};
    for (int i = 0; i < kMessages; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(96));
        bytes.push_back(static_cast<std::uint8_t>(i % 128));
    }
    QElapsedTimer t;
    t.start();
    reader.feed(bytes);
    // runUntilIdle drains the posted messages before the clock is read, so delivery is part of the
    // figure.
    loop.runUntilIdle();
    const double ns = static_cast<double>(t.nsecsElapsed()) / kMessages;
    std::remove(map.c_str());
    std::printf("in process: %.0f ns per message (read, map with 20 lines, route, deliver; %llu delivered)\n", ns,
                static_cast<unsigned long long>(received));
    return received == kMessages ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qb::SocketMessageBus bus;
    std::vector<std::uint32_t> got;
    // From the order check below, wParam packs status + 256 × first data byte + 65536 × second
    // data byte.
    bus.registerWindow("Orvelia", [&](const qb::WindowMessage& m) {
        got.push_back(m.wParam);
        return 0;
    });
    QProcess padlink;
    padlink.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    padlink.start(QStringLiteral(QB_PADLINK), {"--raw", "-"});
    // Waits until Padlink's window appears on the bus, so no bytes are written before it can route
    // them.
    if (!padlink.waitForStarted(10000) || !pumpUntil([&] { return bus.findWindow("Padlink") != 0; }, 10000)) {
        std::fprintf(stderr, "Padlink did not start\n");
        return 1;
    }

    // One message at a time.
    constexpr int kCount = 1000;
    std::vector<double> us;
    QElapsedTimer t;
    for (int i = 0; i < kCount; ++i) {
        const char msg[3] = {static_cast<char>(0xB1), 96, static_cast<char>(i % 128)};
        got.clear();
        // The clock starts before the write, so each latency includes the pipe into Padlink and
        // the socket back.
        t.start();
        padlink.write(msg, 3);
        padlink.waitForBytesWritten(1000);
        if (!pumpUntil([&] { return !got.empty(); }, 5000)) {
            std::fprintf(stderr, "message %d lost\n", i);
            return 1;
        }
        us.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
    }
    std::printf("latency over %d controllers: median %.0f us, 99th percentile %.0f us, max %.0f us\n", kCount,
                percentile(us, 0.5), percentile(us, 0.99), percentile(us, 1.0));

    // Bursts.
    std::vector<double> ms;
    bool inOrder = true;
    for (int run = 0; run < 20; ++run) {
        // One status byte, then 1,000 pairs with first byte i / 128 (0–7) and second byte i % 128.
        // This gives every i a distinct message, so the order can be checked.
        std::string burst(1, static_cast<char>(0xB1));
        for (int i = 0; i < kCount; ++i) {
            burst.push_back(static_cast<char>(i / 128));
            burst.push_back(static_cast<char>(i % 128));
        }
        got.clear();
        t.start();
        padlink.write(burst.data(), static_cast<qint64>(burst.size()));
        if (!pumpUntil([&] { return got.size() >= kCount; }, 20000)) {
            std::fprintf(stderr, "burst %d: only %zu arrived\n", run, got.size());
            return 1;
        }
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        for (int i = 0; i < kCount; ++i)
            inOrder = inOrder && got[static_cast<std::size_t>(i)] == 177u + 256u * static_cast<unsigned>(i / 128) +
                                                                         65536u * static_cast<unsigned>(i % 128);
    }
    std::printf("burst of %d controllers: median %.1f ms until the last arrived (%.1f us per message), %s\n", kCount,
                percentile(ms, 0.5), percentile(ms, 0.5) * 1000.0 / kCount, inOrder ? "all in order" : "OUT OF ORDER");

    padlink.terminate();
    padlink.waitForFinished(5000);
    // The OR gives a non-zero exit if the in-process count is wrong or a burst arrived out of
    // order.
    return inProcess() | (inOrder ? 0 : 1);
}
