#pragma once
// The help window "Hilfe" of Tonello and Tonello_Preview: eleven pages of
// help text, each with a help context; the caller names the context it wants
// and shows the window (not modal). The window keeps its last page between
// showings. The pages lie on one another; the one in front is the only one
// shown. Their text may be edited in the window but is never saved.

#include <array>
#include <memory>

#include "platform/controls/controls.h"

namespace qb {

class THelpForm : public Form {
public:
    THelpForm();

    // Sets HelpContextWanted and shows the window on the page of that
    // context (page 0 for a context no page has).
    void showContext(int context);

    // Finds the page of HelpContextWanted, shows its heading and brings it
    // to the front.
    void FormActivate();
    void WeiterBitBtnClick();
    void ZurueckBitBtnClick();
    void OKBitBtnClick() { hide(); }
    void FormResize();

    Label TopLabel{this, "TopLabel"};
    Button ZurueckBitBtn{this, "ZurueckBitBtn", "Zur\u00FCck"};
    Button WeiterBitBtn{this, "WeiterBitBtn", "Weiter"};
    Button OKBitBtn{this, "OKBitBtn", "&OK"};
    // RichEdit1, RichEdit1000, ... RichEdit30000, in page order.
    std::array<std::unique_ptr<RichEdit>, 11> Pages;

    int HelpContextWanted = 1;
    int HelpPageIndex = 0;

    // The page shown now.
    RichEdit& frontPage() { return *Pages[static_cast<std::size_t>(HelpPageIndex)]; }
};

}  // namespace qb
