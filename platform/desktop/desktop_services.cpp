#include "platform/desktop/desktop_services.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/audio/sdl_output.h"

namespace qb {

namespace {
int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = write(g_signalPipe[1], &c, 1);
}
}  // namespace

DesktopServices::DesktopServices() : audio(std::make_unique<SdlOutput>()) {
    services.loop = &loop;
    services.settings = &settings;
    services.messages = &messages;
    services.dialogs = &dialogs;
    services.processes = &processes;
    services.folders = &folders;
    services.drives = &drives;
    services.devices = &devices;
    services.audio = &audio;
    services.clipboard = &clipboard;
}

void onSessionEnd(std::function<void()> handler) {
    if (g_signalPipe[0] >= 0 || socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [handler = std::move(handler)] {
        char c;
        [[maybe_unused]] const auto n = read(g_signalPipe[0], &c, 1);
        handler();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

}  // namespace qb
