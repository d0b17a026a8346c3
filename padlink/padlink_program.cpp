/*
 * Registers the Padlink window and hands its messages and MIDI input to the MidiRouter. start
 * first posts code Started to any window captioned Padlink; if that post succeeds, another
 * instance runs and this one stops before reading or registering anything. Otherwise the mapping
 * is loaded and the window is registered with PlayerCmd as its handler. PlayerCmd turns front and
 * end notices into router calls and rereads the mapping on a start request.
 */
#include "padlink/padlink_program.h"

#include <cstdio>

#include "platform/settings/reg_file_store.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/senders.h"

namespace qb::padlink {

namespace cmd = protocol::padlink_cmd;

PadlinkProgram::PadlinkProgram(Services& s, std::string mapping)
    : services(s), router(*s.messages), mappingFile(std::move(mapping)) {}

PadlinkProgram::~PadlinkProgram() {
    // Only a successful start sets window, so 0 means there is nothing to give back to the bus.
    if (window) services.messages->unregisterWindow(window);
}

PadlinkProgram::Start PadlinkProgram::start() {
    // The post succeeds only when a window with this caption exists, and that running instance
    // then rereads its own mapping.
    if (protocol::postTo(*services.messages, protocol::caption::Padlink, cmd::Started)) return Start::AnotherRuns;
    loadMapping();
    window = services.messages->registerWindow(protocol::caption::Padlink,
                                               [this](const WindowMessage& m) { return PlayerCmd(m); });
    return window != 0 ? Start::Running : Start::NoWindow;
}

std::int32_t PadlinkProgram::PlayerCmd(const WindowMessage& m) {
    if (m.kind != MessageKind::PlayerCmd) return 0;
    switch (m.wParam) {
        case cmd::Active: router.programActive(m.lParam); break;
        case cmd::End: router.programEnded(m.lParam); break;
        case cmd::Started:
            loadMapping();
            if (onStartRequest) onStartRequest();
            break;
        default: break;
    }
    return 0;
}

void PadlinkProgram::loadMapping() {
    std::vector<std::string> problems;
    // Problems are collected while parsing, and the good rules are still set on the router.
    router.setMapping(MidiMapping::load(mappingFile, &problems));
    for (const std::string& p : problems) std::fprintf(stderr, "Padlink: %s: %s\n", mappingFile.c_str(), p.c_str());
}

std::string defaultMappingFile() { return RegFileStore::defaultFolder() + "/Padlink.txt"; }

}  // namespace qb::padlink
