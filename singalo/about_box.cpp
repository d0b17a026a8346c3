/*
 * Builds Singalo's info dialog, laying out its panel, labels and OK button, and makes the
 * underlined link label open the documentation file found beside the program. On construction it
 * posts Padlink's Started code; the post's result is ignored, so the dialog is built either way.
 */
#include "singalo/about_box.h"

#include "shared/forms/documentation.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/senders.h"

namespace qb::singalo {

TAboutBox::TAboutBox(Services& services) : Form("AboutBox", "Info"), services_(services) {
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setFont(Font::fromPixels("Arial", 13, true));
    setClientSize(298, 170);
    setVisible(false);

    Panel1.setBounds(8, 8, 281, 121);
    Panel1.setBevelOuter(Bevel::Lowered);
    ProductName.setBounds(16, 16, 250, 18);
    Font big = font();
    big.size = 12;
    ProductName.setFont(big);
    Version.setBounds(16, 44, 250, 16);
    WwwLabel.setBounds(16, 84, 250, 16);
    WwwLabel.setHint("Dokumentation im Browser \u00F6ffnen");
    Font link = font();
    link.underline = true;
    link.color = clBlue;
    WwwLabel.setFont(link);
    WwwLabel.onClick = [this] { WwwLabelClick(); };
    DocumentationFile = documentationBesideProgram();
    OKBitBtn.setBounds(111, 138, 75, 25);
    OKBitBtn.setDefault(true);
    OKBitBtn.setModalResult(mrOk);

    // postToInRange posts only when Padlink's window handle lies within the accepted handle range.
    protocol::postToInRange(*services_.messages, protocol::caption::Padlink, protocol::padlink_cmd::Started, 0);
}

// The dialog's caption is passed to openDocumentation along with the process and dialog services.
void TAboutBox::WwwLabelClick() {
    openDocumentation(DocumentationFile, caption(), services_.processes, services_.dialogs);
}

}  // namespace qb::singalo
