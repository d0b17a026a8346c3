#pragma once
// The built Singalo as a process of a test: started with the environment
// given (its output forwarded to the test's), found by its window, probed
// with a message that changes nothing, and ended when the test leaves.

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/messages/socket_message_bus.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/midi.h"
#include "singalo/tests/x_display.h"

namespace qb::singalo::testing {

struct SingaloProcess {
    QProcess process;
    SocketMessageBus bus;
    WindowHandle window = 0;
    bool started = false;
    Ended ended{process};

    explicit SingaloProcess(const QProcessEnvironment& env) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QString(std::getenv("QB_BIN_DIR")) + "/Singalo", {});
        started = process.waitForStarted(10000);
    }

    // Waits up to 10 s for the window "Singalo"; true when it is there.
    bool up() {
        for (int i = 0; i < 200 && started && !window; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            window = bus.findWindow(protocol::caption::Singalo);
        }
        return window != 0;
    }

    // The time in ms until a released note (read, answered, nothing else
    // happens) is answered.
    double answerMs(int timeoutMs = 10000) {
        static const std::uint32_t probe =
            protocol::packMidi(protocol::midi_status::NoteCh2, protocol::singalo_midi::NoteUp, 0);
        const auto t0 = std::chrono::steady_clock::now();
        bus.sendMessageWithin(window, probe, 0, timeoutMs);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

}  // namespace qb::singalo::testing
