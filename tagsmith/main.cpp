// Tagsmith: the MP3 tag editor.
#include <QApplication>
#include <QSocketNotifier>

#include <clocale>
#include <filesystem>

#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_view.h"
#include "platform/settings/reg_file_store.h"
#include "platform/system/system_processes.h"
#include "platform/system/xdg_known_folders.h"
#include "tagsmith/tagsmith_program.h"
#include "platform/qt/termination_signal.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set after the application object is made, so numbers are read and written with a '.'
    // whatever locale that setup chose.
    std::setlocale(LC_NUMERIC, "C");

    qb::QtEventLoop loop;
    qb::RegFileStore settings;
    qb::QtView view;
    qb::QtDialogs dialogs(view);
    qb::SystemProcesses processes;
    qb::XdgKnownFolders folders;

    // The services hold only pointers: each object above is declared before the program and so
    // outlives it.
    qb::Services services;
    services.loop = &loop;
    services.settings = &settings;
    services.dialogs = &dialogs;
    services.processes = &processes;
    services.folders = &folders;

    std::vector<std::string> args;
    // Each argument is made absolute against the current folder; one that cannot be is passed on
    // as given.
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        const auto abs = std::filesystem::absolute(argv[i], ec);
        args.push_back(ec ? std::string(argv[i]) : abs.string());
    }
    qb::tagsmith::TagsmithProgram program(services);
    // The desktop session ends: close as the window's close button does.
    // Taken before the start, whose loading of a file may show a box.
    bool started = false;
    bool endRequested = false;
    qb::onTerminationSignal(app, [&] {
        // Before start has returned, only the request is noted; the close then waits for the loop.
        if (started) program.Mp3Form->close();
        else endRequested = true;
    });
    program.start(args);
    started = true;
    for (qb::Form* f :
         std::initializer_list<qb::Form*>{program.HelpForm.get(), program.TextForm.get(), program.WaveForm.get()})
        view.viewOf(*f);
    view.show(*program.Mp3Form);
    // Posted, the close runs only once exec has started the loop.
    if (endRequested) loop.post([&] { program.Mp3Form->close(); });
    const int rc = loop.exec();
    // The windows go before their forms.
    for (qb::Form* f : program.allForms()) view.release(*f);
    return rc;
}
