// Tonello: the main music player.
#include <QApplication>

#include <clocale>

#include "platform/desktop/desktop_services.h"
#include "tonello/player/tonello_program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    qb::DesktopServices desktop;
    qb::tonello::TonelloProgram program(desktop.services);
    // The desktop session ends: close as after "Ja", settings written first.
    // Taken before the windows are made, so that a signal that comes while
    // a box of the start is open ends the program too.
    bool started = false;
    bool endRequested = false;
    qb::onSessionEnd([&] {
        if (started) program.MPlayForm->sessionEnd();
        else endRequested = true;
    });
    if (!program.start()) return 0;  // another Tonello runs and came to the front
    started = true;
    desktop.view.show(*program.MPlayForm);
    // The windows shown later get their own window, hidden until shown.
    desktop.view.viewOf(*program.HelpForm);
    desktop.view.viewOf(*program.EqForm);
    if (endRequested) desktop.loop.post([&] { program.MPlayForm->sessionEnd(); });
    return desktop.loop.exec();
}
