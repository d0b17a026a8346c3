#pragma once
// The windows Singalo makes after its main window, in this order: TBildForm
// (picture show, tbild_form.h), TEditForm (lyrics list, tedit_form.h),
// TJNForm, TAboutBox, TKameraForm (camera, tkamera_form.h), TWellenForm
// (visualisations, twellen_form.h), TTextForm (karaoke display,
// ttext_form.h), TVZForm (video marks, tvz_form.h). Each reads the projector
// size and font size of the main window's settings when it is made.
//
// The windows on the projector are borderless and black, sized Bildbreite ×
// Bildhoehe and placed at the top left of the second screen; where the
// window system ignores a window's position (Wayland) the view shows them
// full screen on the projector's output instead (FormPosition::Projector,
// platform/qt/projector_window.h). What they draw comes with their own
// files; here is what they share.
//
// Everything runs on the user-interface thread.

#include "platform/controls/controls.h"
#include "platform/system/screens.h"
#include "singalo/tvz_form.h"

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

}  // namespace qb::singalo
