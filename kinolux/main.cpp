// Kinolux: the borderless video window that Singalo starts and steers.
#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "kinolux/kinolux_program.h"
#include "platform/media/mpv_player.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/qt_view.h"
#include "platform/qt/termination_signal.h"
#include "platform/qt/video_display.h"
#include "platform/qt/video_window.h"

namespace {
// QB_MPV_VO / QB_MPV_AO choose the player's outputs for headless runs
// ("null"), as SDL_AUDIODRIVER does for the decks.
std::string fromEnv(const char* name, std::string fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // libmpv reads numbers in the C locale

    qb::QtEventLoop loop;
    qb::SocketMessageBus messages;
    qb::QtView view;
    qb::QtDialogs dialogs(view);

    qb::MpvOptions options;
    // Where OpenGL is drawn by the processor, the player's plain X11 output
    // into the window costs a fraction of any OpenGL drawing.
    options.videoOutput = fromEnv("QB_MPV_VO", qb::pictureOutputForSession());
    options.audioOutput = fromEnv("QB_MPV_AO", "");
    qb::MpvPlayer player(options);

    qb::Services services;
    services.loop = &loop;
    services.messages = &messages;
    services.dialogs = &dialogs;

    qb::kinolux::KinoluxProgram program(services, player, qb::qtScreens());
    // The picture goes into the panel before any file opens.
    view.viewOf(*program.VideoForm);
    if (options.videoOutput == "libmpv") qb::attachVideoDisplay(view, program.VideoForm->VideoPanel, player);
    else if (options.videoOutput != "null") qb::attachVideoWindow(view, program.VideoForm->VideoPanel, player);

    // Ended from outside: the window closes as any other close, with its report.
    qb::onTerminationSignal(app, [&] { program.VideoForm->close(); });

    std::vector<std::string> args(argv + 1, argv + argc);
    program.start(args);
    const int rc = loop.exec();
    // The player's own picture output lets go of its window before the window
    // goes; a render-interface display goes first instead (its render context
    // must be freed before libmpv ends).
    if (options.videoOutput != "libmpv") player.shutDown();
    view.release(*program.VideoForm);  // the window's widgets go before the form
    return rc;
}
