#pragma once
// The time code's sender: one datagram per text (UTF-8, no terminator) to
// the target "host:port" ("UDPZiel"), by default the broadcast address,
// port 10110.
//
// A host name is looked up on a thread of its own (a name server that does
// not answer must not hold up the user-interface thread): texts sent
// meanwhile wait, in order, and go out once the address is known. A lookup
// that fails drops them and reports it; the next text after kRetryMs looks
// the name up again.
//
// Threads: everything here belongs to the user-interface thread; only the
// lookup function runs on the lookup's own thread (BackgroundCall).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/background_call.h"

class QUdpSocket;

namespace qb::singalo {

inline constexpr const char* kDefaultUdpHost = "255.255.255.255";
inline constexpr std::uint16_t kDefaultUdpPort = 10110;

struct UdpTarget {
    std::string host = kDefaultUdpHost;
    std::uint16_t port = kDefaultUdpPort;
    bool valid = true;  // false: the text did not read; nothing is sent
};

// "host:port", "host" (the default port), "[v6-address]:port",
// "[v6-address]", a bare IPv6 address (the default port) or empty (the
// default target). A text that does not read (no host, a port that is no
// number in 1..65535, brackets around anything but an IPv6 address, several
// colons that are no IPv6 address) gives a target with valid = false and
// ok = false.
UdpTarget parseUdpTarget(const std::string& text, bool* ok = nullptr);

// The address of a host name as text (IPv4 preferred), empty when the name
// is not found. May block as long as the name server takes.
using HostLookup = std::function<std::string(const std::string& host)>;
std::string lookUpHost(const std::string& host);

class UdpClient {
public:
    static constexpr int kRetryMs = 5000;      // a failed name is looked up again after this
    static constexpr std::size_t kHeldTexts = 64;  // at most so many wait for a lookup (the oldest go)

    explicit UdpClient(EventLoop& loop, HostLookup lookup = lookUpHost);
    ~UdpClient();
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    // Switch on with a target. An address is known at once; a host name is
    // looked up without waiting. An invalid target sends nothing.
    void activate(const UdpTarget& target);
    void deactivate();
    bool active() const { return socket_ != nullptr; }
    bool lookingUp() const { return lookup_.running(); }
    // Hands the text to the system, or holds it while the name is looked
    // up (true). False when there is nowhere to send it (an invalid target,
    // a name not found) or the system refused the datagram.
    bool send(const std::string& text);
    // Runs when a lookup ended without an address.
    std::function<void()> onLookupFailed;
    void setHostLookup(HostLookup lookup) { lookupFn_ = std::move(lookup); }

private:
    void startLookup();
    void lookedUp(const std::string& address);
    bool sendNow(const std::string& text);

    EventLoop& loop_;
    HostLookup lookupFn_;
    BackgroundCall<std::string> lookup_;
    std::unique_ptr<QUdpSocket> socket_;
    UdpTarget target_;
    std::string address_;             // empty: not known
    std::deque<std::string> held_;    // texts waiting for the lookup
    std::int64_t failedAtMs_ = -1;    // when the last lookup failed (-1: none)
};

}  // namespace qb::singalo
