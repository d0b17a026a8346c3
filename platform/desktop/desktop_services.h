#pragma once
// The real services of a desktop program: Qt's event loop and view, the
// settings files, the message sockets, the system's processes, folders,
// drives and devices, and the audio engine on SDL's outputs. A program's
// main makes one after the QApplication and hands `services` to its forms.

#include <functional>

#include "platform/audio/audio_engine.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_view.h"
#include "platform/services.h"
#include "platform/settings/reg_file_store.h"
#include "platform/system/alsa_sdl_devices.h"
#include "platform/system/system_drives.h"
#include "platform/system/system_processes.h"
#include "platform/system/xdg_known_folders.h"

namespace qb {

struct DesktopServices {
    DesktopServices();

    QtEventLoop loop;
    RegFileStore settings;
    SocketMessageBus messages;
    QtView view;
    QtDialogs dialogs{view};
    SystemProcesses processes;
    XdgKnownFolders folders;
    SystemDrives drives;
    AlsaSdlDevices devices;
    AudioEngine audio;
    QtClipboard clipboard;
    Services services;
};

// Runs `handler` on the event loop when the process gets SIGTERM or SIGINT
// (the desktop session ends): the signal only writes a byte into a socket
// pair, which the loop reads. Call once, after the QApplication exists.
void onSessionEnd(std::function<void()> handler);

}  // namespace qb
