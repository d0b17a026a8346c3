#pragma once
// The time code's sender: one datagram per text (UTF-8, no terminator) to
// the target "host:port" ("UDPZiel"), by default the broadcast address,
// port 10110. Used on the user-interface thread only; sending never waits.

#include <cstdint>
#include <memory>
#include <string>

class QUdpSocket;

namespace qb::singalo {

inline constexpr const char* kDefaultUdpHost = "255.255.255.255";
inline constexpr std::uint16_t kDefaultUdpPort = 10110;

struct UdpTarget {
    std::string host = kDefaultUdpHost;
    std::uint16_t port = kDefaultUdpPort;
};

// "host:port", "host" (the default port) or empty (the default target). A
// text that does not read (no host before ":", a port that is no number in
// 1..65535) gives the default target, with ok = false.
UdpTarget parseUdpTarget(const std::string& text, bool* ok = nullptr);

class UdpClient {
public:
    UdpClient();
    ~UdpClient();
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    // Activate with a target (a host name is looked up once, here); false
    // when the socket cannot be made or the host not found.
    bool activate(const UdpTarget& target);
    void deactivate();
    bool active() const { return socket_ != nullptr; }
    // False when the datagram could not be handed to the system.
    bool send(const std::string& text);

private:
    std::unique_ptr<QUdpSocket> socket_;
    std::string address_;
    std::uint16_t port_ = 0;
};

}  // namespace qb::singalo
