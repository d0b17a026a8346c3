// Padlink: the suite's MIDI bridge. Reads every hardware MIDI input through
// the ALSA sequencer and forwards each short message to the program in front.
// No window on screen; ends on SIGTERM or SIGINT.
//
//   Padlink [--raw <path>]...
//     --raw: also read raw MIDI bytes from <path> (a raw MIDI device, a named
//     pipe, or "-" for the standard input).
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "padlink/alsa_midi_input.h"
#include "padlink/padlink_program.h"
#include "padlink/raw_midi_input.h"
#include "platform/messages/socket_message_bus.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/termination_signal.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    std::vector<std::string> rawPaths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--raw") == 0 && i + 1 < argc) {
            rawPaths.emplace_back(argv[++i]);
        } else {
            std::fprintf(stderr, "Usage: Padlink [--raw <path>]...\n");
            return 2;
        }
    }

    qb::QtEventLoop loop;
    qb::SocketMessageBus messages;
    qb::Services services;
    services.loop = &loop;
    services.messages = &messages;

    qb::padlink::PadlinkProgram program(services, qb::padlink::defaultMappingFile());
    switch (program.start()) {
        case qb::padlink::PadlinkProgram::Start::Running: break;
        case qb::padlink::PadlinkProgram::Start::AnotherRuns: return 0;  // it was told to look for inputs again
        case qb::padlink::PadlinkProgram::Start::NoWindow:
            std::fprintf(stderr, "Padlink: cannot open its window\n");
            return 1;
    }

    const auto sink = [&](std::uint32_t packed) { program.midiIn(packed); };
    qb::padlink::AlsaMidiInput alsa(loop, sink);
    std::vector<std::unique_ptr<qb::padlink::RawMidiInput>> raw;
    for (const std::string& p : rawPaths) raw.push_back(std::make_unique<qb::padlink::RawMidiInput>(loop, p, sink));
    program.onStartRequest = [&] { alsa.rescan(); };

    qb::onTerminationSignal(app, [&] { loop.quit(0); });
    return loop.exec();
}
