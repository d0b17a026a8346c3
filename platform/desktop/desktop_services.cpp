/*
 * Owns the desktop implementations, with audio through SdlOutput, and fills the services table
 * with pointers to them. These pointers stay valid only while this object lives at its address.
 */
#include "platform/desktop/desktop_services.h"

#include <QCoreApplication>

#include "platform/audio/sdl_output.h"
#include "platform/qt/termination_signal.h"

namespace qb {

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
    // Without a Qt application instance, the handler is dropped.
    if (QCoreApplication* app = QCoreApplication::instance()) onTerminationSignal(*app, std::move(handler));
}

}  // namespace qb
