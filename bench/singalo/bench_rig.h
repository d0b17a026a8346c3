#pragma once
// Singalo's form for the benches: virtual time, in-process messages, settings
// in memory, scripted dialogs and recorded program starts.

#include "platform/controls/scripted_dialogs.h"
#include "platform/core/virtual_loop.h"
#include "platform/messages/local_message_bus.h"
#include "platform/services.h"
#include "platform/settings/memory_store.h"
#include "platform/system/recording_processes.h"

namespace qb::singalo::bench {

struct Rig {
    VirtualLoop loop;
    LocalMessageBus bus{loop};
    MemoryStore settings;
    ScriptedDialogs dialogs;
    RecordingProcesses processes;
    Services services;
    Rig() {
        services.loop = &loop;
        services.messages = &bus;
        services.settings = &settings;
        services.dialogs = &dialogs;
        services.processes = &processes;
    }
};

}  // namespace qb::singalo::bench
