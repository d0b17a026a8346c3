/*
 * Builds the info window: its fixed layout, the drawn program picture, and the documentation link.
 * The constructor places every control and wires the link's click to WwwLabelClick. WwwLabelClick
 * passes the stored DocumentationFile and the services given by setServices to openDocumentation.
 * registerWindow hands the bus and the bring-to-front action to the instance mark under the
 * window's caption, which is what a second start looks for.
 */
#include "tonello/player/about_box.h"

#include "shared/forms/documentation.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"

namespace qb::tonello {

namespace {

// The program's picture: a black record with its grooves and a red label,
// and a white note in front of it.
Bitmap programPicture() {
    // The bitmap is filled with the button face colour, so the corners outside the round record
    // match the dialog.
    Bitmap b(32, 32, clBtnFace);
    Canvas c(b);
    c.pen.color = clBlack;
    c.brush.color = clBlack;
    c.ellipse(1, 1, 31, 31);
    // With a clear brush the grooves are drawn as grey outlines on the black disc, not as filled
    // circles.
    c.brush.style = BrushStyle::Clear;
    c.pen.color = clGray;
    c.ellipse(5, 5, 27, 27);
    c.ellipse(8, 8, 24, 24);
    c.brush.style = BrushStyle::Solid;
    c.pen.color = clRed;
    c.brush.color = clRed;
    c.ellipse(12, 12, 20, 20);
    c.pen.color = clWhite;
    c.brush.color = clWhite;
    c.ellipse(15, 15, 17, 17);
    // The note: a head at the lower left, its stem and flag.
    c.ellipse(4, 22, 11, 28);
    // The stem runs from y 6 down into the note head at y 22..28; the second rectangle is the
    // flag, reaching from the stem's top to x 17.
    c.fillRect(9, 6, 11, 25);
    c.fillRect(9, 6, 17, 9);
    return b;
}

}  // namespace

TAboutBox::TAboutBox() : Form("AboutBox", protocol::caption::InfoOrvelia) {
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setFont(Font::fromPixels("Arial", 13, true));
    setClientSize(298, 210);
    // The window is made hidden; being findable for a second start does not need it shown.
    setVisible(false);

    Panel1.setBounds(8, 8, 281, 161);
    Panel1.setBevelOuter(Bevel::Lowered);
    ProgramIcon.setBounds(8, 8, 32, 32);
    ProgramIcon.setBitmap(programPicture());
    ProductName.setBounds(88, 16, 180, 16);
    Version.setBounds(88, 40, 180, 16);
    AnzahlLabel.setBounds(8, 72, 260, 16);
    AnzahlLabel.setHint("Anzahl aller Titel");
    StartLabel.setBounds(8, 92, 260, 16);
    StartLabel.setHint("Letzte Wiedergabe");
    LiedLabel.setBounds(8, 112, 260, 16);
    LiedLabel.setHint("Letztes Lied");
    WwwLabel.setBounds(8, 136, 260, 16);
    WwwLabel.setWordWrap(true);
    WwwLabel.setCaption("Dokumentation der Programme");
    WwwLabel.setHint("Dokumentation im Browser \u00F6ffnen");
    Font link = font();
    link.underline = true;
    link.color = clBlue;
    WwwLabel.setFont(link);
    WwwLabel.onClick = [this] { WwwLabelClick(); };
    // The path is resolved once at construction, and each click of the link uses this stored
    // value.
    DocumentationFile = documentationBesideProgram();
    OKBitBtn.setBounds(111, 176, 75, 25);
    // As default and cancel button, OK closes the dialog with mrOk on both Enter and Escape.
    OKBitBtn.setDefault(true);
    OKBitBtn.setCancel(true);
    OKBitBtn.setModalResult(mrOk);
}

TAboutBox::~TAboutBox() = default;

// processes_ and dialogs_ are passed as they are; they stay null until setServices has been
// called.
void TAboutBox::WwwLabelClick() { openDocumentation(DocumentationFile, caption(), processes_, dialogs_); }

void TAboutBox::registerWindow(MessageBus& bus, std::function<void()> bringToFront) {
    mark_.hold(bus, protocol::caption::InfoOrvelia, std::move(bringToFront));
}

}  // namespace qb::tonello
