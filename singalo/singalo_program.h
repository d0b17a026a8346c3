#pragma once
// The windows of Singalo, made in their order at start-up: the main window
// "Singalo", then the picture window, the lyrics list, the close question,
// the info window, the camera window, the visualisation window, the karaoke
// display and the video marks. The program's main and the tests both run
// Singalo through this class; it ends when the main window has closed.

#include <memory>

#include "platform/media/media_player.h"
#include "platform/services.h"
#include "shared/forms/jn_form.h"
#include "shared/protocol/single_instance.h"
#include "singalo/about_box.h"
#include "singalo/second_screen_forms.h"
#include "singalo/tbild_form.h"
#include "singalo/tedit_form.h"
#include "singalo/ttext_form.h"
#include "singalo/tkamera_form.h"
#include "singalo/twellen_form.h"
#include "singalo/twpl_form.h"

namespace qb::singalo {

class SingaloProgram {
public:
    SingaloProgram(Services& services, MediaPlayer& player, TWplForm::ScreenSource screens);
    ~SingaloProgram();

    // Make every window and show the main one; false (nothing made, nothing
    // asked) when another Singalo runs: it was told to come to the front,
    // and this one ends.
    bool start();
    // How wide a text is drawn (the program passes the screen's fonts).
    TTextForm::TextWidth textWidth;
    // Puts the mouse at desktop x, y (the program passes the desktop's).
    std::function<void(int x, int y)> moveMouse;

    Services& services;
    std::unique_ptr<TWplForm> WplForm;
    std::unique_ptr<TBildForm> BildForm;
    std::unique_ptr<TEditForm> EditForm;
    std::unique_ptr<TJNForm> JNForm;
    std::unique_ptr<TAboutBox> AboutBox;
    std::unique_ptr<TKameraForm> KameraForm;
    std::unique_ptr<TWellenForm> WellenForm;
    std::unique_ptr<TTextForm> TextForm;
    std::unique_ptr<TVZForm> VZForm;
    // Set before start(): how the main window reads folders and looks up
    // the time code's host (empty: the system's own), and how long a
    // handler waits for a folder listing (below 0: the window's own 20 ms).
    ListFolder listFolder;
    HostLookup hostLookup;
    int listingWaitMs = -1;
    // The player of the camera picture (none: the camera stays black).
    MediaPlayer* camera = nullptr;

private:
    // The hidden "Info Singalo" that a second Singalo finds.
    protocol::InstanceMark instance_;
    MediaPlayer& player_;
    TWplForm::ScreenSource screens_;
};

}  // namespace qb::singalo
