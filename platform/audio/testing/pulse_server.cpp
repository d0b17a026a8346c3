/*
 * Runs a private pulseaudio process from a generated config that loads one null sink per requested
 * name, and records a sink's monitor through parec. The constructor writes pa.conf, then builds
 * the client environment that points PULSE_SERVER at the private socket. It then waits for the
 * socket file to appear before setting up_. The destructor stops the server with terminate and
 * falls back to kill. MonitorRecorder::read is called again and again to gather raw output and
 * turn whole frames into samples.
 */
#include "platform/audio/testing/pulse_server.h"

#include <QStandardPaths>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qb::audiotest {

bool havePulse() {
    return !QStandardPaths::findExecutable("pulseaudio").isEmpty() &&
           !QStandardPaths::findExecutable("parec").isEmpty();
}

PulseServer::PulseServer(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& sinks)
    : socket_(dir + "/native") {
    {
        std::ofstream conf(dir + "/pa.conf");
        conf << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket_ << "\n";
        for (const auto& [name, description] : sinks)
            conf << "load-module module-null-sink sink_name=" << name
                 << " sink_properties=device.description=" << description << "\n";
        // With no sinks, no default line is written.
        if (!sinks.empty()) conf << "set-default-sink " << sinks.front().first << "\n";
    }
    std::filesystem::create_directories(dir + "/rt");
    std::filesystem::create_directories(dir + "/state");
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("PULSE_RUNTIME_PATH", QString::fromStdString(dir + "/rt"));
    env_.insert("PULSE_STATE_PATH", QString::fromStdString(dir + "/state"));
    env_.insert("PULSE_SERVER", QString::fromStdString("unix:" + socket_));
    // Only the server gets HOME set to dir; the env_ handed to clients keeps the caller's HOME.
    QProcessEnvironment serverEnv = env_;
    serverEnv.insert("HOME", QString::fromStdString(dir));
    server_.setProcessEnvironment(serverEnv);
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Running as root needs --system=false to stay a private per-user server.
    server_.start("pulseaudio", {"--daemonize=no", "--exit-idle-time=-1", "-n", "-F",
                                 QString::fromStdString(dir + "/pa.conf"), "--system=false", "--disallow-exit",
                                 "--use-pid-file=no", "--disable-shm=yes", "--log-level=error", "--log-target=stderr"});
    // If the process never starts, up_ stays false and the socket wait is skipped.
    if (!server_.waitForStarted(5000)) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Polls every 50 ms for up to 15 s; the socket file's existence is what counts as the server
    // being up.
    while (!std::filesystem::exists(socket_) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    up_ = std::filesystem::exists(socket_);
}

PulseServer::~PulseServer() {
    // NotRunning covers both a server that never started and one that has already exited.
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(3000)) {
        server_.kill();
        server_.waitForFinished(3000);
    }
}

MonitorRecorder::MonitorRecorder(const std::string& sink, const QProcessEnvironment& env) {
    p_.setProcessEnvironment(env);
    p_.start("parec", {"-d", QString::fromStdString(sink) + ".monitor", "--raw", "--format=s16le", "--rate=44100",
                       "--channels=2", "--latency-msec=20"});
}

MonitorRecorder::~MonitorRecorder() {
    // parec is killed outright, with no terminate first, and given up to 3 s to finish.
    p_.kill();
    p_.waitForFinished(3000);
}

bool MonitorRecorder::started() { return p_.waitForStarted(5000); }

void MonitorRecorder::read() {
    p_.waitForReadyRead(5);
    bytes_.append(p_.readAllStandardOutput());
    // A frame is 4 bytes: two 16-bit channels. For example, 1030 bytes round down to 1028, and the
    // 2 left over stay in bytes_ for the next read.
    const std::size_t whole = static_cast<std::size_t>(bytes_.size()) / 4 * 4;
    const auto* s = reinterpret_cast<const std::int16_t*>(bytes_.constData());
    // whole / 2 is the sample count: 1028 bytes give 514 samples, which is 257 frames.
    samples.insert(samples.end(), s, s + whole / 2);
    bytes_.remove(0, static_cast<qsizetype>(whole));
}

}  // namespace qb::audiotest
