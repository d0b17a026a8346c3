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
    if (!program.start()) return 0;  // another Tonello runs and came to the front
    // Loudness and tempo of the library, measured in the background (the
    // program's tests start it where they need it).
    program.MPlayForm->startAnalysis();
    desktop.view.show(*program.MPlayForm);
    // The windows shown later get their own window, hidden until shown.
    desktop.view.viewOf(*program.HelpForm);
    desktop.view.viewOf(*program.EqForm);

    // The desktop session ends: close as after "Ja", settings written first.
    qb::onSessionEnd([&] { program.MPlayForm->sessionEnd(); });
    return desktop.loop.exec();
}
