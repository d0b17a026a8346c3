// qbmsg: talk to the running programs of the suite from the command line.
#include "platform/messages/socket_message_bus.h"
#include "shared/protocol/code_names.h"
#include "shared/protocol/midi.h"
#include "tools/qbmsg/listen.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Exit codes of the tool; the usage text gives the same four meanings, and the tests check 1, 2
// and 3 by value.
constexpr int kDone = 0;
constexpr int kNoWindow = 1;
constexpr int kUsage = 2;
constexpr int kNoAnswer = 3;

const char* const kUsageText =
    "Usage: qbmsg post <caption> <code> [lParam]\n"
    "       qbmsg post <caption> midi <status> <data1> <data2> [lParam]\n"
    "       qbmsg send <caption> <code> [lParam]     prints the receiver's answer\n"
    "       qbmsg copydata <caption> <text>\n"
    "       qbmsg listen <caption>                   prints each message until stopped\n"
    "       qbmsg names                              lists the code names of each caption\n"
    "\n"
    "  <caption>  a window caption, e.g. Orvelia, \"Info Orvelia\", Preview, Singalo, Kinolux\n"
    "  <code>     the command code (wParam), 0..4294967295, or its name for that caption\n"
    "             (qbmsg names), e.g. qbmsg post Preview stop\n"
    "  midi       wParam = status + 256 * data1 + 65536 * data2, each 0..255,\n"
    "             e.g. qbmsg post Orvelia midi 145 100 1\n"
    "  [lParam]   the argument, -2147483648..2147483647, default 0\n"
    "\n"
    "Exit codes: 0 done, 1 no window with that caption, 2 wrong arguments,\n"
    "            3 the window took the send but gave no answer (timed out or went away).\n";

// Prints the whole usage text to stderr and returns exit code 2, so each caller can simply write
// `return usage();`.
int usage() {
    std::fputs(kUsageText, stderr);
    return kUsage;
}

// Accepts only a whole decimal word inside [lo, hi]; anything after the digits, an overflow or a
// value out of range gives nullopt. For example, "13x", "" and, for the code range, "4294967296"
// are all refused.
std::optional<long long> number(const std::string& s, long long lo, long long hi) {
    if (s.empty()) return std::nullopt;
    // strtoll sets errno only on failure, so it is cleared first; a stale value left by an earlier
    // call would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return std::nullopt;
    return v;
}

// A caption header is printed each time the caption changes, with a blank line before every header
// but the first; a caption gets a single header only if codeNames() lists its entries next to each
// other.
int names() {
    std::string last;
    for (const auto& c : qb::protocol::codeNames()) {
        if (last != c.caption) std::printf("%s%s:\n", last.empty() ? "" : "\n", c.caption);
        last = c.caption;
        std::printf("  %-15s %5u  %s\n", c.name, c.code, c.meaning);
    }
    return kDone;
}

// wParam and lParam from the words after the caption: "<code> [lParam]" or
// "midi <status> <data1> <data2> [lParam]".
bool readParams(const std::string& caption, const std::vector<std::string>& words, std::uint32_t& w, std::int32_t& l) {
    // next is the index of the optional lParam word: 1 after a numeric or named code, 4 after
    // "midi" and its three bytes.
    std::size_t next = 1;
    if (words.empty()) return false;
    // "midi" is checked first, so it is never taken as a code name. For example, midi 145 100 1
    // packs to 145 + 256*100 + 65536*1 = 91281.
    if (words[0] == "midi") {
        if (words.size() < 4) return false;
        const auto status = number(words[1], 0, 255), d1 = number(words[2], 0, 255), d2 = number(words[3], 0, 255);
        if (!status || !d1 || !d2) return false;
        w = qb::protocol::packMidi(static_cast<std::uint8_t>(*status), static_cast<std::uint8_t>(*d1),
                                   static_cast<std::uint8_t>(*d2));
        next = 4;
    } else if (const auto code = number(words[0], 0, 4294967295LL)) {
        w = static_cast<std::uint32_t>(*code);
    } else if (const auto named = qb::protocol::codeByName(caption, words[0])) {
        w = *named;
    } else {
        return false;
    }
    // At most one word may follow the code; a second extra word is wrong arguments.
    if (words.size() > next + 1) return false;
    // A missing lParam defaults to 0; a given one must fit in int32.
    const auto lParam =
        words.size() == next + 1 ? number(words[next], -2147483648LL, 2147483647LL) : std::optional<long long>(0);
    if (!lParam) return false;
    l = static_cast<std::int32_t>(*lParam);
    return true;
}

}  // namespace

// All arguments are checked before the bus is created, so wrong arguments exit with 2 without
// looking for any window.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // "names" is accepted only on its own; "names x" is not a known verb and ends in the usage
    // text.
    if (args.size() == 1 && args[0] == "names") return names();
    if (args.size() < 2) return usage();
    const std::string& verb = args[0];
    const std::string& caption = args[1];
    if (verb == "listen") return args.size() == 2 ? qb::qbmsg::listen(caption) : usage();

    std::uint32_t w = 0;
    std::int32_t l = 0;
    // copydata takes exactly one text word; w and l stay 0 for it.
    if (verb == "copydata") {
        if (args.size() != 3) return usage();
    } else if (verb != "post" && verb != "send") {
        return usage();
    } else if (!readParams(caption, std::vector<std::string>(args.begin() + 2, args.end()), w, l)) {
        return usage();
    }

    QCoreApplication app(argc, argv);
    qb::SocketMessageBus bus;
    const qb::WindowHandle to = bus.findWindow(caption);
    // Handle 0 means no window has that caption, which gives exit code 1.
    if (to == 0) return kNoWindow;
    if (verb == "copydata") return bus.sendCopyData(to, 0, args[2]) ? kDone : kNoWindow;
    if (verb == "post") return bus.postMessage(to, w, l) ? kDone : kNoWindow;
    // Only send waits for an answer; nullopt means the window took the message but gave no answer,
    // which gives exit code 3.
    const std::optional<std::int32_t> answer = bus.trySendMessage(to, w, l);
    if (!answer) {
        std::fprintf(stderr, "qbmsg: no answer from \"%s\" (timed out or the window went away)\n", caption.c_str());
        return kNoAnswer;
    }
    std::printf("%d\n", *answer);
    return kDone;
}
