#pragma once
// The help window "Hilfe" (four pages, each with its help context) and the
// info window "Info" of the tag editor.

#include <array>

#include "platform/controls/controls.h"

namespace qb::tagsmith {

class THelpForm : public Form {
public:
    THelpForm();

    // The help request of the main window: store the context, show the page.
    void showContext(int context);
    // Choose the page of helpContext (page 0 for a context no page has).
    void FormActivate();
    void ZurueckBitBtnClick();
    void WeiterBitBtnClick();

    static constexpr std::array<int, 4> kPageContexts = {1, 1000, 2000, 3000};

    Label TopLabel{this, "TopLabel"};
    RichEdit RichEdit0{this, "RichEdit0"};
    RichEdit RichEdit1{this, "RichEdit1"};
    RichEdit RichEdit2{this, "RichEdit2"};
    RichEdit RichEdit3{this, "RichEdit3"};
    Button ZurueckBitBtn{this, "ZurueckBitBtn", "Zurück"};
    Button WeiterBitBtn{this, "WeiterBitBtn", "Weiter"};
    Button OKBitBtn{this, "OKBitBtn", "&OK"};

    int helpContext = 1;
    int helpPage = 0;

private:
    void showPage();
    std::array<RichEdit*, 4> pages_{&RichEdit0, &RichEdit1, &RichEdit2, &RichEdit3};
};

class TAboutBox : public Form {
public:
    TAboutBox();

    // The addresses the two links open.
    static constexpr const char* kMakerUrl = "https://www.brenvik.de/";
    static constexpr const char* kLameUrl = "https://lame.sourceforge.io/";

    Panel Panel1{this, "Panel1"};
    Image ProgramIcon{&Panel1, "ProgramIcon"};
    Label ProductName{&Panel1, "ProductName", "Brenviks Tagsmith"};
    Label Version{&Panel1, "Version", "Version 3.1.2"};
    Label Copyright{&Panel1, "Copyright", "Brenvik Software"};
    Label WwwLabel{&Panel1, "WwwLabel", "www.brenvik.de"};
    Label LameTextLabel{&Panel1, "LameTextLabel", "Mit dem LAME-Encoder"};
    Label LameLabel{&Panel1, "LameLabel", "lame.sourceforge.io"};
    Button OKButton{this, "OKButton", "&OK"};
};

}  // namespace qb::tagsmith
