#pragma once
// The windows Singalo makes after its main window, in this order: TBildForm
// (picture show), TEditForm (lyrics list), TJNForm, TAboutBox, TKameraForm
// (camera), TWellenForm (visualisations), TTextForm (karaoke display),
// TVZForm (video marks). Each reads the projector size and font size of the
// main window's settings when it is made.
//
// The windows on the projector are borderless and black, sized Bildbreite ×
// Bildhoehe and placed at the top left of the second screen. What they draw
// comes with their own parts of the program; here they are the empty
// windows the main window shows, hides and sizes.
//
// Everything runs on the user-interface thread.

#include "platform/controls/controls.h"
#include "platform/system/screens.h"

namespace qb::singalo {

// A borderless black window on the projector.
class ProjectorForm : public Form {
public:
    ProjectorForm(std::string name, std::string caption, int width, int height);
    // Width and height of the projector; the window keeps its place.
    virtual void setgroesse(int width, int height);
    // To the projector's top left (secondScreenOrigin, as Kinolux).
    void place(const ScreenList& screens);
};

class TKameraForm : public ProjectorForm {
public:
    TKameraForm(int width, int height);
    Panel KameraPanel{this, "KameraPanel"};
};

class TWellenForm : public ProjectorForm {
public:
    TWellenForm(int width, int height) : ProjectorForm("WellenForm", "Welle", width, height) {}
};

// The marks of a video, on the main screen, always on top.
class TVZForm : public Form {
public:
    TVZForm();
};

}  // namespace qb::singalo
