/*
 * Default pid lookup: finds a window by caption only when pid is this process's own.
 */
#include "platform/messages/message_bus.h"

#include <unistd.h>

namespace qb {

WindowHandle MessageBus::findWindowOf(const std::string& caption, long pid) {
    return pid == static_cast<long>(::getpid()) ? findWindow(caption) : 0;
}

}  // namespace qb
