// Tonello_Preview: pre-listening on the second sound card.
#include <QApplication>

#include <clocale>

#include "platform/desktop/desktop_services.h"
#include "preview/preview_program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    qb::DesktopServices desktop;
    qb::preview::PreviewProgram program(desktop.services);
    // The desktop session ends: close without asking, settings written first.
    // Taken before the window is made ("Error initializing audio!" may be
    // open during the start).
    bool started = false;
    bool endRequested = false;
    qb::onSessionEnd([&] {
        if (started) program.PreviewForm->sessionEnd();
        else endRequested = true;
    });
    program.start();
    started = true;
    desktop.view.show(*program.PreviewForm);
    if (endRequested) desktop.loop.post([&] { program.PreviewForm->sessionEnd(); });
    return desktop.loop.exec();
}
