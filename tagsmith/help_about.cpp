/*
 * Lays out the help window and the info window. The help window has four read-only pages in one
 * spot, with only one of them visible, and the info window has a drawn icon and link labels. The
 * help page follows helpContext: showContext, activating the window and both arrow buttons set or
 * keep that context and go through FormActivate, which turns it into helpPage before showPage
 * shows it.
 */
#include "tagsmith/help_about.h"

namespace qb::tagsmith {

THelpForm::THelpForm() : Form("HelpForm", "Hilfe") {
    setFormStyle(FormStyle::StayOnTop);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(464, 300);
    setFont(Font::fromPixels("Arial", 13, true));
    setVisible(false);
    TopLabel.setBounds(12, 8, 440, 20);
    for (RichEdit* r : pages_) {
        r->setBounds(12, 32, 440, 220);
        r->setReadOnly(true);
        r->setVisible(false);
    }
    RichEdit0.setLines({"Brenviks Tagsmith arbeitet mit dem Lame-Encoder zusammen.", "",
                        "Tags von mp3-Dateien bearbeiten, Dateinamen bilden,",
                        "wav-Dateien normalisieren und als mp3 speichern."});
    RichEdit1.setLines(
        {"Neu - Alle Eingabefenster werden gelöscht.", "Öffnen - Eine Datei (mp3, wav oder txt) wird geladen.",
         "Speichern - Die Datei wird als mp3 gespeichert.", "Speicher unter - Die Datei wird unter einem neuen Namen ",
         "gespeichert", "Beenden - Das Programm wird beendet."});
    RichEdit2.setLines(
        {"Normalisieren - Die Lautstärke wird angeglichen", "sowie die Start- und Stop-Punkte werden gesetzt"});
    RichEdit3.setLines(
        {"Inhalt - Die Onlinehilfe wird aufgerufen.", "", "Info - Programminformationen werden angezeigt."});
    ZurueckBitBtn.setBounds(12, 266, 75, 25);
    WeiterBitBtn.setBounds(96, 266, 75, 25);
    OKBitBtn.setBounds(376, 266, 75, 25);
    ZurueckBitBtn.onClick = [this] { ZurueckBitBtnClick(); };
    WeiterBitBtn.onClick = [this] { WeiterBitBtnClick(); };
    OKBitBtn.onClick = [this] { hide(); };
    onActivate = [this] { FormActivate(); };
    // helpPage is still 0 here, so the window starts on the first page.
    showPage();
}

void THelpForm::showContext(int context) {
    helpContext = context;
    FormActivate();
    show();
    bringToFront();
}

void THelpForm::FormActivate() {
    helpPage = 0;
    for (std::size_t i = 0; i < kPageContexts.size(); ++i)
        if (kPageContexts[i] == helpContext) helpPage = static_cast<int>(i);
    showPage();
}

void THelpForm::ZurueckBitBtnClick() {
    // Adding 3 modulo 4 steps back one page with wrap-around, so page 0 goes to page 3. The
    // context is stored rather than just the page, so a later activation of the window stays on
    // this page.
    helpContext = kPageContexts[static_cast<std::size_t>((helpPage + 3) % 4)];
    FormActivate();
}

void THelpForm::WeiterBitBtnClick() {
    // From page 3 this wraps round to page 0.
    helpContext = kPageContexts[static_cast<std::size_t>((helpPage + 1) % 4)];
    FormActivate();
}

void THelpForm::showPage() {
    static constexpr const char* kHeadings[4] = {"Über Brenviks Tagsmith...", "Menüpunkt Datei", "Menüpunkt Bearbeiten",
                                                 "Menüpunkt Auswahl"};
    TopLabel.setCaption(kHeadings[helpPage]);
    // Every page except the chosen one is hidden, because all four share the same bounds.
    for (int i = 0; i < 4; ++i) pages_[static_cast<std::size_t>(i)]->setVisible(i == helpPage);
    pages_[static_cast<std::size_t>(helpPage)]->bringToFront();
}

TAboutBox::TAboutBox() : Form("AboutBox", "Info") {
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setFont(Font::fromPixels("Arial", 13, true));
    setClientSize(298, 230);
    setVisible(false);
    Panel1.setBounds(8, 8, 281, 181);
    Panel1.setBevelOuter(Bevel::Lowered);
    ProgramIcon.setBounds(12, 12, 48, 48);
    {
        // The program's picture: a note on a blue disc.
        Bitmap b(48, 48, clBtnFace);
        Canvas c(b);
        c.pen.color = clNavy;
        c.brush.color = clNavy;
        // The disc fills the box with a 2-pixel margin; the white head sits lower left, the stem
        // rises from it at x 22..25 and the flag runs right along the top.
        c.ellipse(2, 2, 46, 46);
        c.pen.color = clWhite;
        c.brush.color = clWhite;
        c.ellipse(14, 28, 24, 36);
        c.fillRect(22, 12, 25, 32);
        c.fillRect(22, 12, 34, 15);
        ProgramIcon.setBitmap(std::move(b));
    }
    ProductName.setBounds(80, 16, 190, 16);
    Version.setBounds(80, 40, 190, 16);
    Version.setHint("Version 3.1.2 vom 14.04.2022");
    Copyright.setBounds(12, 76, 260, 16);
    WwwLabel.setBounds(12, 100, 260, 16);
    WwwLabel.setHint(kMakerUrl);
    LameTextLabel.setBounds(12, 128, 260, 16);
    LameTextLabel.setHint("Diese Anwendung verwendet Lame-Encoder");
    LameLabel.setBounds(12, 150, 260, 16);
    LameLabel.setHint("Verbinden mit Lame");
    // Both link labels get an underlined blue font: each font is copied, changed and set back.
    for (Label* link : {&WwwLabel, &LameLabel}) {
        Font f = link->font();
        f.underline = true;
        f.color = clBlue;
        link->setFont(f);
    }
    OKButton.setBounds(111, 197, 75, 25);
    OKButton.setDefault(true);
    OKButton.setCancel(true);
    OKButton.setModalResult(mrOk);
}

}  // namespace qb::tagsmith
