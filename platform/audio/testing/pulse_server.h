#pragma once
// A private PulseAudio server with null sinks, for tests that play through a
// real sound server and record what each sink carried from its monitor.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qb::audiotest {

// True when pulseaudio and parec can be found.
bool havePulse();

class PulseServer {
public:
    // sinks: (sink name, description); the first one is the default output.
    // dir: a private folder for the server's socket and state (keep its path short).
    PulseServer(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& sinks);
    ~PulseServer();  // ends the server
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // False when the server did not come up within 15 s.
    bool up() const { return up_; }
    // The environment a client of this server needs (PULSE_SERVER, ...).
    const QProcessEnvironment& env() const { return env_; }
    std::string socket() const { return socket_; }

private:
    QProcess server_;
    QProcessEnvironment env_;
    std::string socket_;
    bool up_ = false;
};

// Records a sink's monitor as 44,100 Hz 16-bit stereo.
class MonitorRecorder {
public:
    MonitorRecorder(const std::string& sink, const QProcessEnvironment& env);
    ~MonitorRecorder();
    bool started();
    // Takes what has arrived (waits at most 5 ms for more).
    void read();
    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
    std::vector<std::int16_t> samples;  // interleaved stereo

private:
    QProcess p_;
    QByteArray bytes_;
};

}  // namespace qb::audiotest
