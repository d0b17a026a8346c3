/*
 * Drives a separate helper program for the socket tests: starts it with arguments, collects its
 * standard output line by line, and waits for particular lines. Lines starting with READY or
 * POSTED are status reports; every other line counts as a message the peer received. waitLine,
 * waitMessages and waitFinished keep this process's Qt loop running while they wait, so a bus here
 * keeps writing and answering; waitLineBlocking does not.
 */
#include "platform/messages/tests/peer_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <sys/types.h>

namespace qb::testing {

// Runs the event loop until pred holds, returning false once more than timeoutMs has passed; pred
// is checked before each wait, so one already true costs no wait.
bool pumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // keeps WaitForMoreEvents from sleeping past the deadline
    wake.start(5);
    while (!pred()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

PeerProcess::PeerProcess(const QStringList& args) {
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start(QStringLiteral(QB_MESSAGE_PEER), args);
    proc_.waitForStarted(10000);
}

PeerProcess::~PeerProcess() {
    if (proc_.state() != QProcess::NotRunning) {
        proc_.kill();
        proc_.waitForFinished(5000);
    }
}

// Output comes in arbitrary pieces; partial_ keeps a trailing incomplete line until its newline
// arrives. Every complete line goes into lines_, and non-status lines into messages_ too.
void PeerProcess::readLines() {
    partial_ += proc_.readAllStandardOutput().toStdString();
    std::size_t nl;
    while ((nl = partial_.find('\n')) != std::string::npos) {
        std::string line = partial_.substr(0, nl);
        partial_.erase(0, nl + 1);
        if (line.rfind("READY ", 0) != 0 && line.rfind("POSTED ", 0) != 0) messages_.push_back(line);
        lines_.push_back(std::move(line));
    }
}

std::string PeerProcess::waitLine(const std::string& prefix, int timeoutMs) {
    std::string found;
    pumpUntil(
        [&] {
            readLines();
            for (const auto& l : lines_)
                if (l.rfind(prefix, 0) == 0) {
                    found = l;
                    return true;
                }
            // Stops early when the process has ended and its output is drained, leaving found
            // empty.
            return proc_.state() == QProcess::NotRunning && proc_.bytesAvailable() == 0;
        },
        timeoutMs);
    return found;
}

// Waits on the child's output without running the event loop, so nothing this process owns is
// serviced meanwhile; returns empty on timeout or exit.
std::string PeerProcess::waitLineBlocking(const std::string& prefix, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        readLines();
        for (const auto& l : lines_)
            if (l.rfind(prefix, 0) == 0) return l;
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || proc_.state() == QProcess::NotRunning) return {};
        proc_.waitForReadyRead(static_cast<int>(left));
    }
}

unsigned PeerProcess::waitReady(int timeoutMs) {
    const std::string line = waitLine("READY ", timeoutMs);
    // Skips the six characters of "READY " and parses the number after it, e.g. "READY 42" gives
    // 42; 0 means no such line came.
    return line.empty() ? 0u : static_cast<unsigned>(std::stoul(line.substr(6)));
}

bool PeerProcess::waitMessages(std::size_t n, int timeoutMs) {
    return pumpUntil(
        [&] {
            readLines();
            return messages_.size() >= n;
        },
        timeoutMs);
}

const std::vector<std::string>& PeerProcess::messages() {
    readLines();
    return messages_;
}

bool PeerProcess::waitFinished(int timeoutMs) {
    const bool done = pumpUntil([&] { return proc_.state() == QProcess::NotRunning; }, timeoutMs);
    readLines();
    return done;
}

// Sends any signal, e.g. SIGSTOP and SIGCONT to freeze and resume the peer, not only to end it.
void PeerProcess::kill(int signal) { ::kill(static_cast<pid_t>(proc_.processId()), signal); }

}  // namespace qb::testing
