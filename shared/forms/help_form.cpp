/*
 * Builds the help window. Each page's text is split into lines, with "## " headings stripped and
 * coloured; all pages are stacked and only one is visible. FormActivate shows the page whose
 * context matches HelpContextWanted. The two step buttons move through the pages in a ring by
 * setting that context and calling FormActivate.
 */
#include "shared/forms/help_form.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "shared/forms/help_pages.h"

namespace qb {

namespace {

constexpr Color kSubHeading = rgb(0, 0, 128);

// With "a\n## B\n" this gives the lines "a" and "B" and heading index 1. A final newline adds no
// empty line, and "\r\n" line ends lose their "\r".
void fillPage(RichEdit& page, std::string_view text) {
    std::vector<std::string> lines;
    std::vector<std::size_t> headings;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with("## ")) {
            headings.push_back(lines.size());
            line.remove_prefix(3);
        }
        lines.emplace_back(line);
    }
    page.setLines(std::move(lines));
    // Colours are set after setLines because the heading indices refer to the lines just set.
    for (std::size_t i : headings) page.setLineColor(static_cast<int>(i), kSubHeading);
}

}  // namespace

THelpForm::THelpForm() : Form("HelpForm", "Hilfe") {
    setBorderStyle(BorderStyle::Sizeable);
    setFormStyle(FormStyle::StayOnTop);
    setPosition(FormPosition::ScreenCenter);
    setFont(Font::fromPixels("Arial", 13, true));
    setClientSize(464, 341);
    setVisible(false);
    TopLabel.setBounds(12, 8, 440, 20);
    Font heading = font();
    heading.size += 2;
    TopLabel.setFont(heading);
    // The pages are made in kHelpPages order, so page i has the context and control name of entry
    // i, and only page 0 starts visible.
    for (std::size_t i = 0; i < Pages.size(); ++i) {
        Pages[i] = std::make_unique<RichEdit>(this, kHelpPages[i].component);
        RichEdit& page = *Pages[i];
        page.setScrollBars(ScrollBars::Vertical);
        page.setWordWrap(true);
        page.setColor(clWindow);
        page.setHelpContext(kHelpPages[i].context);
        fillPage(page, helpPageText(static_cast<int>(i)));
        page.setVisible(i == 0);
    }
    ZurueckBitBtn.onClick = [this] { ZurueckBitBtnClick(); };
    WeiterBitBtn.onClick = [this] { WeiterBitBtnClick(); };
    OKBitBtn.onClick = [this] { OKBitBtnClick(); };
    onActivate = [this] { FormActivate(); };
    onResize = [this] { FormResize(); };
    // Lays out the controls and sets the heading once, so both are right before the first showing.
    FormResize();
    FormActivate();
}

void THelpForm::FormResize() {
    // The pages fill the window between the heading and the buttons.
    const int w = clientWidth(), h = clientHeight();
    // The pages are 74 pixels shorter than the window: 32 above for the heading and 42 below for
    // the buttons. max(0) keeps sizes from going negative when the window is very small.
    for (auto& page : Pages) page->setBounds(8, 32, std::max(0, w - 16), std::max(0, h - 32 - 42));
    const int buttons = h - 34;
    ZurueckBitBtn.setBounds(8, buttons, 90, 26);
    WeiterBitBtn.setBounds(104, buttons, 90, 26);
    OKBitBtn.setBounds(w - 98, buttons, 90, 26);
    TopLabel.setWidth(std::max(0, w - 24));
}

void THelpForm::showContext(int context) {
    HelpContextWanted = context;
    show();
    FormActivate();
}

void THelpForm::FormActivate() {
    // An unmatched context leaves index 0; if several pages matched, the loop would keep the last
    // one.
    int index = 0;
    for (std::size_t i = 0; i < kHelpPages.size(); ++i)
        if (kHelpPages[i].context == HelpContextWanted) index = static_cast<int>(i);
    HelpPageIndex = index;
    TopLabel.setCaption(kHelpPages[static_cast<std::size_t>(index)].heading);
    for (std::size_t i = 0; i < Pages.size(); ++i) Pages[i]->setVisible(static_cast<int>(i) == index);
    frontPage().bringToFront();
}

void THelpForm::WeiterBitBtnClick() {
    // Wraps from the last page, index 10, to page 0. Going through the context works because each
    // context in kHelpPages is distinct.
    const int next = HelpPageIndex >= 10 ? 0 : HelpPageIndex + 1;
    HelpContextWanted = kHelpPages[static_cast<std::size_t>(next)].context;
    FormActivate();
}

void THelpForm::ZurueckBitBtnClick() {
    // Wraps from page 0 back to the last page, index 10.
    const int previous = HelpPageIndex <= 0 ? 10 : HelpPageIndex - 1;
    HelpContextWanted = kHelpPages[static_cast<std::size_t>(previous)].context;
    FormActivate();
}

}  // namespace qb
