/*
 * Lets Qt events run while a test waits. spin alternates event processing of at most 5 ms with 2
 * ms sleeps until its deadline. spinUntil asks done between 20 ms spins and once more after the
 * deadline.
 */
#include "platform/testing/event_spin.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace qb::testing {

using Clock = std::chrono::steady_clock;

void spin(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool spinUntil(const std::function<bool()>& done, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        if (done()) return true;
        spin(20);
    }
    return done();
}

}  // namespace qb::testing
