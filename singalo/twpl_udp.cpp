// Singalo's time code: short UTF-8 datagrams that tell receivers on the
// network what starts and stops, the playing position and the alarm switch.
#include "singalo/twpl_form.h"

namespace qb::singalo {

void TWplForm::UDPItemClick() {
    UdpActive = !UdpActive;
    if (UdpActive) {
        // A name is looked up meanwhile; the time code waits for it.
        udp_.onLookupFailed = [this] { CountdownxLabel.setCaption("Netzwerkfehler"); };
        udp_.activate(UdpZiel);
        if (!UdpZiel.valid) CountdownxLabel.setCaption("Netzwerkfehler");
    } else {
        udp_.deactivate();
    }
    UDPItem.setChecked(UdpActive);
    UDPLabel.setVisible(UdpActive);
    ToneinItem.setEnabled(UdpActive);
    TonausItem.setEnabled(UdpActive);
}

void TWplForm::ToneinItemClick() {
    if (UdpActive) udpsenden("E=Tonein");
}

void TWplForm::TonausItemClick() {
    if (UdpActive) udpsenden("A=Tonaus");
}

void TWplForm::udpsenden(const std::string& text) {
    // A failure shows until the next display update; later texts are tried again.
    if (!udp_.send(text)) CountdownxLabel.setCaption("Netzwerkfehler");
}

}  // namespace qb::singalo
