// The time from a jog-wheel message posted by a second process, as the
// controller companion posts it, to the end of its handler in Tonello.
//
// This process runs Tonello's main window on the desktop services (Qt's loop,
// the message sockets, the window shown on the offscreen platform) with a
// title list of 500 lines. Its message bus is the socket bus with a watch
// around the window handlers: after the handler of each jog message it takes
// the clock. A second process (this program with --sender) posts 1,000 jog
// messages of the title list (status 177, controller 96, each a turn of 9 so
// that every one moves the selection), one every 2 ms, each carrying the
// steady clock of its posting in microseconds in lParam (the clock is the
// machine's, shared by both processes). Prints median, 99th percentile and
// maximum of the latency, and of the handler alone.
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/desktop_services.h"
#include "platform/messages/socket_message_bus.h"
#include "shared/protocol/midi.h"
#include "tonello/player/tonello_program.h"

namespace {

constexpr int kCount = 1000;
constexpr std::uint32_t kMask = 0x7FFFFFFF;

std::uint32_t nowMicros() {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(us.count()) & kMask;
}

bool isJog(std::uint32_t w) {
    const qb::protocol::MidiMessage m = qb::protocol::unpackMidi(w);
    return m.status == 177 && m.data1 == 96;
}

// The socket bus with a clock after each handler of "Orvelia".
class TimedBus : public qb::MessageBus {
public:
    explicit TimedBus(qb::SocketMessageBus& inner) : inner_(inner) {}
    qb::WindowHandle registerWindow(const std::string& caption, Handler handler) override {
        if (caption != "Orvelia") return inner_.registerWindow(caption, std::move(handler));
        return inner_.registerWindow(caption, [this, handler](const qb::WindowMessage& m) {
            const std::uint32_t begin = nowMicros();
            const std::int32_t r = handler(m);
            const std::uint32_t end = nowMicros();
            if (m.kind == qb::MessageKind::PlayerCmd && isJog(m.wParam)) {
                latency.push_back(static_cast<double>((end - static_cast<std::uint32_t>(m.lParam)) & kMask));
                handlerOnly.push_back(static_cast<double>((end - begin) & kMask));
                if (latency.size() == kCount && onDone) onDone();
            }
            return r;
        });
    }
    void unregisterWindow(qb::WindowHandle w) override { inner_.unregisterWindow(w); }
    qb::WindowHandle findWindow(const std::string& caption) override { return inner_.findWindow(caption); }
    bool postMessage(qb::WindowHandle to, std::uint32_t w, std::int32_t l) override {
        return inner_.postMessage(to, w, l);
    }
    std::int32_t sendMessage(qb::WindowHandle to, std::uint32_t w, std::int32_t l) override {
        return inner_.sendMessage(to, w, l);
    }
    bool sendCopyData(qb::WindowHandle to, qb::WindowHandle from, std::string_view text) override {
        return inner_.sendCopyData(to, from, text);
    }
    std::vector<double> latency, handlerOnly;
    std::function<void()> onDone;

private:
    qb::SocketMessageBus& inner_;
};

void report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const double median = v[v.size() / 2];
    const double p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    std::printf("%-22s n=%zu  median %8.1f us  p99 %8.1f us  max %8.1f us\n", what, v.size(), median, p99, v.back());
}

int sender() {
    qb::SocketMessageBus bus;
    qb::WindowHandle to = 0;
    for (int i = 0; i < 1000 && to == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        to = bus.findWindow("Orvelia");
    }
    if (to == 0) return 1;
    for (int i = 0; i < kCount; ++i) {
        // 100 lines down, 100 up, and so on.
        const std::uint8_t value = (i / 100) % 2 == 0 ? 73 : 55;
        bus.postMessage(bus.findWindow("Orvelia"), qb::protocol::packMidi(177, 96, value),
                        static_cast<std::int32_t>(nowMicros()));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bus.flush(5000);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--sender") == 0) {
        QCoreApplication app(argc, argv);
        return sender();
    }
    // A private home and socket folder: nothing of the user's is touched.
    QTemporaryDir home;
    const std::string h = home.path().toStdString();
    std::filesystem::create_directories(h + "/.local/share/Quillbrook/Orvelia");  // no first-run scan
    std::filesystem::create_directories(h + "/run");
    std::filesystem::permissions(h + "/run", std::filesystem::perms::owner_all);
    setenv("HOME", h.c_str(), 1);
    setenv("XDG_DATA_HOME", (h + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/.config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);

    qb::DesktopServices desktop;
    TimedBus bus(desktop.messages);
    qb::Services services = desktop.services;
    services.messages = &bus;
    qb::tonello::TonelloProgram program(services);
    if (!program.start()) return 1;
    desktop.view.show(*program.MPlayForm);
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) lines.push_back("      Interpret " + std::to_string(i) + " - Titel / Pop");
    program.MPlayForm->DateiListBox.items().assign(lines);
    program.MPlayForm->DateiListBox.setItemIndex(0);

    bus.onDone = [&] { desktop.loop.quit(0); };
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--sender"});
    QObject::connect(&child, &QProcess::finished, [&] {
        if (bus.latency.size() < kCount)
            std::fprintf(stderr, "the sender ended after %zu messages\n", bus.latency.size());
    });
    QTimer::singleShot(60000, [&] { desktop.loop.quit(1); });  // never longer than a minute
    desktop.loop.exec();
    child.waitForFinished(10000);
    if (bus.latency.size() < kCount) return 1;
    report("post -> handler end", bus.latency);
    report("handler alone", bus.handlerOnly);
    std::printf("selected line at the end: %d\n", program.MPlayForm->DateiListBox.itemIndex());
    return 0;
}
