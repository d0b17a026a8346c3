/*
 * Reads MIDI bytes from a path or the standard input without blocking and cuts them into messages
 * with a MidiByteReader. openInput opens the descriptor, stops any pending retry timer, resets the
 * reader and arms a QSocketNotifier; each activation drains the descriptor in readBytes. If
 * opening fails, or the stream ends or fails, the descriptor is closed. For a path, a timer then
 * calls openInput again after retryMs.
 */
#include "padlink/raw_midi_input.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "padlink/midi_byte_reader.h"

namespace qb::padlink {

struct RawMidiInput::Impl {
    EventLoop& loop;
    std::string path;
    MidiByteReader reader;
    int retryMs;
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    EventLoop::TimerId retry = 0;

    Impl(EventLoop& l, std::string p, Sink sink, int ms)
        : loop(l), path(std::move(p)), reader(std::move(sink)), retryMs(ms) {}

    ~Impl() {
        if (retry) loop.stopTimer(retry);
        close();
    }

    bool isStdin() const { return path == "-"; }

    void openInput() {
        if (isStdin()) {
            // Non-blocking, so the drain loop in readBytes stops at EAGAIN instead of waiting for
            // more input.
            fd = STDIN_FILENO;
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        } else {
            fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        }
        if (fd < 0) {
            waitAndRetry();
            return;
        }
        if (retry) loop.stopTimer(retry);
        retry = 0;
        // Otherwise a message left half read from the previous stream would take the first data
        // bytes of the new one.
        reader.reset();
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { readBytes(); });
    }

    void waitAndRetry() {
        // The check on retry keeps at most one timer pending; the standard input is never
        // reopened.
        if (!isStdin() && !retry) retry = loop.startTimer(retryMs, [this] { openInput(); });
    }

    void close() {
        notifier.reset();
        // The standard input is only no longer watched, never closed.
        if (fd >= 0 && !isStdin()) ::close(fd);
        fd = -1;
    }

    void readBytes() {
        std::uint8_t buf[4096];
        for (;;) {
            // Reading repeats until the descriptor is empty, because one activation may cover
            // several buffers of 4096 bytes.
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                reader.feed({buf, static_cast<std::size_t>(n)});
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            // End of the stream or a failed device.
            close();
            waitAndRetry();
            return;
        }
    }
};

RawMidiInput::RawMidiInput(EventLoop& loop, std::string path, Sink sink, int retryMs)
    : impl_(std::make_unique<Impl>(loop, std::move(path), std::move(sink), retryMs)) {
    impl_->openInput();
}

RawMidiInput::~RawMidiInput() = default;

bool RawMidiInput::open() const { return impl_->fd >= 0; }

}  // namespace qb::padlink
