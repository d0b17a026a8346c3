/*
 * Sends text datagrams to one UDP target through a Qt socket. parseUdpTarget() reads "host",
 * "host:port", "[IPv6]:port" or a bare IPv6 literal. activate() makes a fresh socket and either
 * takes a literal address at once or starts a lookup whose result arrives in lookedUp(). While the
 * lookup runs, send() holds texts, at most kHeldTexts with the oldest dropped, and they go out in
 * order once an address is known. After a failed lookup, a send() at least kRetryMs later starts
 * another one.
 */
#include "singalo/core/udp_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <QHostAddress>
#include <QUdpSocket>

#include <cassert>
#include <charconv>

namespace qb::singalo {

namespace {

bool isIpv6Literal(const std::string& s) {
    in6_addr a{};
    return ::inet_pton(AF_INET6, s.c_str(), &a) == 1;
}

// A port of 1..65535 written in decimal digits only.
bool readPort(std::string_view text, std::uint16_t& port) {
    // More than five characters is refused before parsing. from_chars must also consume every
    // character, so "80x" and "+80" fail, while "00080" gives 80.
    if (text.empty() || text.size() > 5) return false;
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 1 || v > 65535) return false;
    port = static_cast<std::uint16_t>(v);
    return true;
}

}  // namespace

UdpTarget parseUdpTarget(const std::string& text, bool* ok) {
    UdpTarget t;
    bool good = true;
    std::string_view rest = text;
    if (text.empty()) {
        // the default target
    } else if (text.front() == '[') {
        const std::size_t close = text.find(']');
        // For "[::1]:5000", close is 4, the host is "::1" and rest is ":5000".
        good = close != std::string::npos && isIpv6Literal(text.substr(1, close - 1));
        if (good) {
            t.host = text.substr(1, close - 1);
            rest = std::string_view(text).substr(close + 1);
            if (!rest.empty()) good = rest.front() == ':' && readPort(rest.substr(1), t.port);
        }
    } else if (text.find(':') != text.rfind(':')) {
        // Several colons: an IPv6 address without a port, or nothing.
        good = isIpv6Literal(text);
        if (good) t.host = text;
    } else {
        // With one colon, "show:7000" gives host "show" and port 7000. With none, find is npos and
        // the whole text is the host.
        const std::size_t colon = text.find(':');
        t.host = text.substr(0, colon);
        good = !t.host.empty() && t.host.find_first_of(" \t[]") == std::string::npos;
        if (good && colon != std::string::npos) good = readPort(std::string_view(text).substr(colon + 1), t.port);
    }
    if (ok) *ok = good;
    if (!good) {
        // On failure the caller gets an invalid target with an empty host; ok, when given, tells
        // the same.
        t = UdpTarget{};
        t.host.clear();
        t.valid = false;
    }
    return t;
}

std::string lookUpHost(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    // An empty result is what lookedUp() treats as a failed lookup.
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return {};
    std::string v4, any;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        char buf[INET6_ADDRSTRLEN] = {};
        const void* where = nullptr;
        if (a->ai_family == AF_INET) where = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        else if (a->ai_family == AF_INET6) where = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
        if (!where || !::inet_ntop(a->ai_family, where, buf, sizeof buf)) continue;
        // The first IPv4 address wins; without one, the first address of any family is used. A
        // list of [IPv6, IPv4] gives the IPv4 one.
        if (a->ai_family == AF_INET && v4.empty()) v4 = buf;
        if (any.empty()) any = buf;
    }
    ::freeaddrinfo(list);
    return v4.empty() ? any : v4;
}

UdpClient::UdpClient(EventLoop& loop, HostLookup lookup) : loop_(loop), lookupFn_(std::move(lookup)), lookup_(loop) {}
UdpClient::~UdpClient() = default;

void UdpClient::activate(const UdpTarget& target) {
    // Deactivating first cancels a running lookup and drops held texts from the previous target.
    deactivate();
    // A socket is made even for an invalid target; send() refuses while target_.valid is false.
    socket_ = std::make_unique<QUdpSocket>();
    target_ = target;
    if (!target.valid) return;
    const QHostAddress literal(QString::fromStdString(target.host));
    // A parsed literal is stored in QHostAddress's own text form, and no lookup is needed.
    if (!literal.isNull()) address_ = literal.toString().toStdString();
    else startLookup();
}

void UdpClient::deactivate() {
    lookup_.cancel();
    socket_.reset();
    address_.clear();
    held_.clear();
    failedAtMs_ = -1;
}

void UdpClient::startLookup() {
    failedAtMs_ = -1;
    HostLookup fn = lookupFn_;
    const std::string host = target_.host;
    // The job captures copies of the lookup function and the host name, not this; only the result
    // callback uses this.
    lookup_.start([fn, host] { return fn(host); }, [this](std::string address) { lookedUp(address); });
}

void UdpClient::lookedUp(const std::string& address) {
    assert(socket_ && address_.empty());
    if (address.empty()) {
        // Held texts are dropped, and the failure time starts the kRetryMs wait in send().
        held_.clear();
        failedAtMs_ = loop_.monotonicMs();
        if (onLookupFailed) onLookupFailed();
        return;
    }
    address_ = address;
    std::deque<std::string> held;
    // held_ is swapped out before sending, so it is empty afterwards.
    held.swap(held_);
    for (const std::string& text : held) sendNow(text);
}

bool UdpClient::send(const std::string& text) {
    if (!socket_ || !target_.valid) return false;
    if (!address_.empty()) return sendNow(text);
    // A new lookup starts only after a failure, once kRetryMs have passed since it, and never
    // while one runs.
    if (!lookup_.running() && failedAtMs_ >= 0 && loop_.monotonicMs() - failedAtMs_ >= kRetryMs) startLookup();
    // Without a lookup running, the text is refused rather than held.
    if (!lookup_.running()) return false;
    // Holding keeps at most kHeldTexts texts; the oldest one gives way.
    if (held_.size() == kHeldTexts) held_.pop_front();
    held_.push_back(text);
    return true;
}

bool UdpClient::sendNow(const std::string& text) {
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // True only when the whole text went out as one datagram.
    return socket_->writeDatagram(bytes, QHostAddress(QString::fromStdString(address_)), target_.port) ==
           static_cast<qint64>(bytes.size());
}

}  // namespace qb::singalo
