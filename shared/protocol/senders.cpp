/*
 * Builds each send on the MessageBus lookup: the receiver's caption is looked up again on every
 * call, and an unknown caption gives false, nullopt or 0 without sending anything. The helpers
 * differ in posting versus sending synchronously, in filtering handles by range, and in pairing
 * copy data with a command.
 */
#include "shared/protocol/senders.h"

#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"

namespace qb::protocol {

bool postTo(MessageBus& bus, const char* caption, std::uint32_t code, std::int32_t lParam) {
    const WindowHandle to = bus.findWindow(caption);
    return to != 0 && bus.postMessage(to, code, lParam);
}

std::optional<std::int32_t> sendTo(MessageBus& bus, const char* caption, std::uint32_t code, std::int32_t lParam) {
    const WindowHandle to = bus.findWindow(caption);
    if (to == 0) return std::nullopt;
    return bus.sendMessage(to, code, lParam);
}

bool copyDataTo(MessageBus& bus, const char* caption, WindowHandle from, std::string_view text) {
    const WindowHandle to = bus.findWindow(caption);
    return to != 0 && bus.sendCopyData(to, from, text);
}

// The copy data is sent synchronously before the command is posted, so the receiver already holds
// the text when the command arrives. If the copy fails, the command is not posted.
bool postWithText(MessageBus& bus, const char* caption, WindowHandle from, std::string_view text, std::uint32_t code,
                  std::int32_t lParam) {
    const WindowHandle to = bus.findWindow(caption);
    if (to == 0 || !bus.sendCopyData(to, from, text)) return false;
    return bus.postMessage(to, code, lParam);
}

// A handle outside 1..1999999999 is treated exactly like a missing window and returned as 0.
WindowHandle findInRange(MessageBus& bus, const char* caption) {
    const WindowHandle h = bus.findWindow(caption);
    return handleInRange(h) ? h : 0;
}

bool postToInRange(MessageBus& bus, const char* caption, std::uint32_t code, std::int32_t lParam) {
    const WindowHandle to = findInRange(bus, caption);
    return to != 0 && bus.postMessage(to, code, lParam);
}

std::optional<std::int32_t> sendScintaraNumber(MessageBus& bus, std::int32_t number) {
    const WindowHandle to = findInRange(bus, caption::Scintara);
    if (to == 0) return std::nullopt;
    // The answer is not used: a display that hangs holds the karaoke up for
    // a quarter of a second at most.
    return bus.sendMessageWithin(to, scintara_cmd::Number, number, kScintaraWaitMs);
}

// Encoding fails for a record above 65535, a page above 100 or any negative value, and then
// nothing is posted.
bool previewTitle(MessageBus& bus, TitleAddress address) {
    const auto lParam = encodeTitleAddress(address);
    return lParam && postTo(bus, caption::Preview, preview_cmd::PlayTitle, *lParam);
}

// Page 100 record 0 encodes to 65536 * 100, which makes the preview play the path that was just
// copied rather than a list entry.
bool previewPath(MessageBus& bus, WindowHandle from, std::string_view path) {
    return postWithText(bus, caption::Preview, from, path, preview_cmd::PlayTitle,
                        *encodeTitleAddress({kPageByPath, 0}));
}

bool announceVideos(MessageBus& bus, WindowHandle from, const CompanionFile& file) {
    bool any = false;
    // The loop keeps going after a failed copy, so each video is offered. Because Singalo keeps
    // the last text it receives, the last video that arrived is the one it holds.
    for (const std::string& video : file.videos)
        if (copyDataTo(bus, caption::Singalo, from, video)) any = true;
    return any;
}

WindowHandle findReportTarget(MessageBus& bus) {
    // Singalo comes first. Another player gets the report only when no Singalo window exists.
    for (const char* c : {caption::Singalo, caption::Valdoro, caption::Marquesta, caption::Lumbrato})
        if (const WindowHandle h = bus.findWindow(c)) return h;
    return 0;
}

bool postReport(MessageBus& bus, std::uint32_t code, std::int32_t lParam) {
    const WindowHandle to = findReportTarget(bus);
    return to != 0 && bus.postMessage(to, code, lParam);
}

}  // namespace qb::protocol
