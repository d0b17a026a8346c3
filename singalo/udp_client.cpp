/*
 * Reads the "host:port" setting into a UdpTarget and sends text datagrams there over a Qt UDP
 * socket. activate resolves the host once into a stored address string and makes the socket. send
 * then writes each text to that address until deactivate drops the socket, and an empty stored
 * address makes every send fail.
 */
#include "singalo/udp_client.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QUdpSocket>

#include <charconv>

namespace qb::singalo {

UdpTarget parseUdpTarget(const std::string& text, bool* ok) {
    UdpTarget t;
    if (ok) *ok = true;
    if (text.empty()) return t;
    const std::size_t colon = text.rfind(':');
    const std::string host = colon == std::string::npos ? text : text.substr(0, colon);
    int port = kDefaultUdpPort;
    if (colon != std::string::npos) {
        const char* first = text.data() + colon + 1;
        const char* last = text.data() + text.size();
        const auto r = std::from_chars(first, last, port);
        if (r.ec != std::errc() || r.ptr != last || port < 1 || port > 65535 || host.empty()) {
            if (ok) *ok = false;
            return UdpTarget{};
        }
    }
    if (!host.empty()) t.host = host;
    t.port = static_cast<std::uint16_t>(port);
    return t;
}

UdpClient::UdpClient() = default;
UdpClient::~UdpClient() = default;

bool UdpClient::activate(const UdpTarget& target) {
    deactivate();
    QHostAddress address(QString::fromStdString(target.host));
    // A literal address is used as it is; otherwise the name is looked up, preferring the first
    // IPv4 result and falling back to the first result of any kind.
    if (address.isNull()) {
        const QHostInfo info = QHostInfo::fromName(QString::fromStdString(target.host));
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                break;
            }
        if (address.isNull() && !info.addresses().isEmpty()) address = info.addresses().first();
    }
    socket_ = std::make_unique<QUdpSocket>();
    address_ = address.isNull() ? std::string() : address.toString().toStdString();
    port_ = target.port;
    return !address_.empty();
}

void UdpClient::deactivate() { socket_.reset(); }

bool UdpClient::send(const std::string& text) {
    if (!socket_ || address_.empty()) return false;
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // Success only when the system takes the whole text; the stored address is parsed again on
    // every send.
    return socket_->writeDatagram(bytes, QHostAddress(QString::fromStdString(address_)), port_) ==
           static_cast<qint64>(bytes.size());
}

}  // namespace qb::singalo
