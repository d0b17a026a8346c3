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
    program.start();
    desktop.view.show(*program.PreviewForm);

    // The desktop session ends: close without asking, settings written first.
    qb::onSessionEnd([&] { program.PreviewForm->sessionEnd(); });
    return desktop.loop.exec();
}
