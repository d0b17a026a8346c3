#pragma once
// TVideoForm: Kinolux's only window, "Kinolux". Borderless, black and always
// on top; it plays one file through the media player and closes itself at
// the end. Singalo starts it with a command line, steers it by commands and
// hears its reports (45 length, 44 position, 43 closed with EndReason).
//
// Everything runs on the user-interface thread: the handlers below, the
// timers and the commands from other programs.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/containers.h"
#include "platform/controls/form.h"
#include "platform/controls/image.h"
#include "platform/controls/timer.h"
#include "platform/media/media_player.h"
#include "platform/messages/message_bus.h"
#include "platform/services.h"
#include "platform/system/screens.h"

namespace qb::kinolux {

class TVideoForm : public Form {
public:
    TVideoForm(Services& services, qb::MediaPlayer& player, ScreenList screens);
    ~TVideoForm() override;

    // Program start: reads the arguments, places and sizes the window,
    // registers "Kinolux" and shows the window, after the start delay when
    // the start position is negative.
    void FormCreate(const std::vector<std::string>& args);
    void FormShow();
    void TimerTimer();
    void VideoPanelDblClick();
    void FormCloseQuery(bool& canClose);
    std::int32_t playerCommand(const WindowMessage& m);

    Services& services;
    qb::MediaPlayer& MediaPlayer;

    Panel VideoPanel{this, "VideoPanel"};
    qb::Image Image{&VideoPanel, "Image"};
    // The short message when the player cannot open the file.
    Label FehlerLabel{this, "FehlerLabel"};
    qb::Timer Timer;
    qb::Timer FehlerTimer;

    std::string MediaFile;
    int WindowWidth = 640;
    int WindowHeight = 360;
    int StartPosition = 0;
    bool StartPaused = false;
    int EndReason = 0;

    // The window's handle for the other programs (0 once closed).
    WindowHandle handle() const { return handle_; }

private:
    void openVideo();
    void openAudio();
    bool openFile();
    void report(std::uint32_t code, std::int32_t value);
    void playerPlay();
    void playerStop();
    void setVolumeOf(int value);

    ScreenList screens_;
    WindowHandle handle_ = 0;
    bool closed_ = false;
    // The player was told to play: if it stops by itself, it reached the end.
    bool playing_ = false;
};

// The built-in still picture shown while a sound file plays.
Bitmap stillPicture();

}  // namespace qb::kinolux
