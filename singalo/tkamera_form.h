#pragma once
// TKameraForm ("Video"): the live picture of the first video capture device
// on the projector, 16:9 across the full width at the top of a black
// window. The picture comes from a media player of its own that plays the
// capture device as a stream (the program's main attaches its display to
// KameraPanel). No device, or a device that refuses the format, leaves the
// panel black; so does one that does not answer, without holding up the
// window: the camera is opened without waiting for it (MediaPlayer::openLive).
//
// Everything runs on the user-interface thread.

#include <string>

#include "platform/media/media_player.h"
#include "singalo/second_screen_forms.h"

namespace qb::singalo {

// The camera's source: QB_KAMERA when set (e.g. "av://lavfi:testsrc" for
// tests and demonstrations), else the first video capture device.
std::string cameraSource();
inline constexpr const char* kDefaultCamera = "av://v4l2:/dev/video0";

class TKameraForm : public ProjectorForm {
public:
    TKameraForm(int width, int height);

    // The panel to W × (W × 9 div 16), the window to W × H.
    void setgroesse(int width, int height) override;
    // Connect to the camera and show its picture as soon as it comes
    // (nothing is reported when it cannot: the panel stays black).
    void kameraverbinden();
    // Let the camera go (when connected).
    void kameratrennen();
    // Asked for the camera (whether it answered or not) and not let go since.
    bool connected() const { return connected_; }

    // The player of the camera picture (set by the program; none: black).
    MediaPlayer* camera = nullptr;
    std::string source = cameraSource();

    Panel KameraPanel{this, "KameraPanel"};

private:
    bool connected_ = false;
};

}  // namespace qb::singalo
