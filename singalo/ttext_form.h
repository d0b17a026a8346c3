#pragma once
// The karaoke display on the projector: borderless, navy, the title on top
// (TopPanel), an empty band (TrennPanel), then six lines of the lyrics, the
// current one yellow between arrows. A line too wide for the screen is drawn
// in the largest smaller size that fits it whole; the others stay at
// Schriftgr; the title likewise. A current line that is a whole number also goes to the LED
// display "Scintara". A current line with word tags is wiped word by word
// as it is sung: the words still to come white, the sung ones yellow.
//
// Everything runs on the user-interface thread.

#include <functional>
#include <string>

#include "platform/controls/controls.h"
#include "platform/media/media_player.h"
#include "platform/messages/message_bus.h"
#include "singalo/core/lyrics_file.h"
#include "singalo/second_screen_forms.h"
#include "singalo/core/text_fit.h"

namespace qb::singalo {

class TEditForm;

class TTextForm : public ProjectorForm {
public:
    // The width in pixels of a text in a font; without one, lines are not
    // shrunk (tests pass a fixed-pitch rule, the program the screen's fonts).
    using TextWidth = singalo::TextWidth;
    struct Links {
        TEditForm* edit = nullptr;
        MediaPlayer* player = nullptr;
        MessageBus* bus = nullptr;
        // The initial folder of the main window's file dialog.
        std::function<std::string()> dialogFolder;
        TextWidth textWidth;
    };

    TTextForm(int width, int height, int fontSize);
    void connect(Links links) {
        links_ = std::move(links);
        fitTitle();
    }
    void setTextWidth(TextWidth w) {
        links_.textWidth = std::move(w);
        fitTitle();
    }

    // Line zenr of the edit list becomes the current line of the display.
    void setauswahl(int zenr);
    // The edit list's selection one down (at the last line: nothing).
    void setauswahl();
    void starttext();
    // How far the current line is sung (only for a line with word tags).
    void setWipe(const WipeFront& front);
    void stoptext() { hide(); }
    // The title in the band on top, shrunk to fit it as the lines are.
    void setTitle(const std::string& title);
    void setgroesse(int width, int height) override;
    // "Karaoke-Schrift": title and text in size points, plain.
    void setSchriftgr(int size);
    int schriftgr() const { return font().size; }

    Panel TopPanel{this, "TopPanel"};
    Panel TrennPanel{this, "TrennPanel"};
    RichEdit Text{this, "Text"};

private:
    bool namesFile(const std::string& text) const;
    int fittingSize(const std::string& line) const;
    void fitTitle();
    Links links_;
    // The current line's row in Text and its shown text's length in
    // characters; -1: it has no word tags (no wipe).
    int wipeRow_ = -1;
    int wipeChars_ = 0;
};

}  // namespace qb::singalo
