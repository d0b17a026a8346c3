#pragma once
// Singalo's info window "Info": the program's name and version and a link to
// the suite's documentation. Shown modally, centred on the screen. When it
// is made it tells "Padlink" that Singalo has started (code 5).

#include "platform/controls/controls.h"
#include "platform/services.h"

namespace qb::singalo {

class TAboutBox : public Form {
public:
    explicit TAboutBox(Services& services);
    void WwwLabelClick();

    // share/doc/quillbrook/README.md beside the program's folder.
    std::string DocumentationFile;

    Panel Panel1{this, "Panel1"};
    Label ProductName{&Panel1, "ProductName", "Brenviks Singalo"};
    Label Version{&Panel1, "Version", "Version 3.1.2"};
    Label WwwLabel{&Panel1, "WwwLabel", "Dokumentation der Programme"};
    Button OKBitBtn{this, "OKBitBtn", "&OK"};

private:
    Services& services_;
};

}  // namespace qb::singalo
