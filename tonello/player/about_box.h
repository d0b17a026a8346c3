#pragma once
// The info window "Info Orvelia". It exists hidden for the whole run and so
// marks a running Tonello: a second one finds it, sends it command 99 and
// ends; the window then brings this program to the front.

#include <functional>
#include <string>

#include "platform/controls/controls.h"
#include "platform/messages/message_bus.h"
#include "shared/protocol/single_instance.h"

namespace qb {
class Dialogs;
class Processes;
}  // namespace qb

namespace qb::tonello {

class TAboutBox : public Form {
public:
    TAboutBox();
    ~TAboutBox() override;

    // Make the window findable; bringToFront runs on command 99.
    void registerWindow(MessageBus& bus, std::function<void()> bringToFront);

    // The link opens the suite's documentation with the desktop's "open";
    // a failing open is not reported. When the documentation file is not
    // there (a program copied without its share/doc folder), a short message
    // says so instead.
    void setServices(Processes& processes, Dialogs& dialogs) {
        processes_ = &processes;
        dialogs_ = &dialogs;
    }
    void WwwLabelClick();
    // The documentation file: share/doc/quillbrook/README.md beside the
    // program's folder (as installed, and as the build lays it out).
    std::string DocumentationFile;

    Panel Panel1{this, "Panel1"};
    Label ProductName{&Panel1, "ProductName", "Brenviks mp3-Player"};
    Label Version{&Panel1, "Version", "Version 1.0.0"};
    Label AnzahlLabel{&Panel1, "AnzahlLabel"};
    Label StartLabel{&Panel1, "StartLabel", "01.01.2000 00:00:00"};
    Label LiedLabel{&Panel1, "LiedLabel"};
    Image ProgramIcon{&Panel1, "ProgramIcon"};  // the program's picture, drawn at creation
    Label WwwLabel{&Panel1, "WwwLabel"};
    Button OKBitBtn{this, "OKBitBtn", "&OK"};

private:
    protocol::InstanceMark mark_;
    Processes* processes_ = nullptr;
    Dialogs* dialogs_ = nullptr;
};

}  // namespace qb::tonello
