/*
 * Plays one media file in a borderless, always-on-top window and answers player commands sent over
 * the message bus. FormCreate parses the command line, places the window on the screen
 * windowOrigin picks and registers it under the Kinolux caption. It then shows the window at once,
 * or after a negative start's delay. FormShow opens the file as sound or video, reports its length
 * and starts the 100 ms TimerTimer, which reports positions while playing and closes near the end.
 * The close paths seen here set EndReason before close(), and FormCloseQuery, hooked to
 * onCloseQuery, does the stopping, reporting and unregistering once; playing_ records whether the
 * form last told the player to play.
 */
#include "kinolux/video_form.h"

#include <algorithm>
#include <filesystem>

#include "kinolux/video_layout.h"
#include "platform/core/event_loop.h"
#include "platform/core/regular_file.h"
#include "shared/protocol/captions.h"
#include "shared/protocol/commands.h"
#include "shared/protocol/kinolux_args.h"
#include "shared/protocol/senders.h"

namespace qb::kinolux {

namespace cmd = protocol::kinolux_cmd;
namespace rep = protocol::report_cmd;

namespace {
constexpr int kTimerMs = 100;
constexpr int kMessageMs = 3000;       // how long the message of a file that does not open stays
constexpr std::int64_t kEndMs = 1000;  // closes when less than this is left
// Counts as the time left whenever the player is not Playing, so Open, Paused and commanded stops
// never end the window; any value of at least kEndMs would keep that.
constexpr std::int64_t kNotPlayingLeftMs = 30000;
}  // namespace

TVideoForm::TVideoForm(Services& s, qb::MediaPlayer& player, ScreenList screens)
    : Form("VideoForm", protocol::caption::Kinolux),
      services(s),
      MediaPlayer(player),
      Timer(*s.loop, "Timer", kTimerMs, false),
      FehlerTimer(*s.loop, "FehlerTimer", kMessageMs, false),
      screens_(std::move(screens)) {
    setBorderStyle(BorderStyle::None);
    setFormStyle(FormStyle::StayOnTop);
    setPosition(FormPosition::Projector);
    setColor(clBlack);
    setClientSize(WindowWidth, WindowHeight);
    VideoPanel.setBounds(0, 0, 640, 360);
    VideoPanel.setBevelOuter(Bevel::None);
    VideoPanel.setParentColor(true);
    Image.setAlign(Align::Client);
    Image.setStretch(true);
    Image.hide();
    FehlerLabel.setAlign(Align::Client);
    FehlerLabel.setAlignment(Alignment::Center);
    FehlerLabel.setWordWrap(true);
    Font f = FehlerLabel.font();
    f.size = 16;
    f.color = clWhite;
    FehlerLabel.setFont(f);
    FehlerLabel.hide();

    onShow = [this] { FormShow(); };
    onDblClick = [this] { VideoPanelDblClick(); };
    VideoPanel.onDblClick = [this] { VideoPanelDblClick(); };
    Image.onDblClick = [this] { VideoPanelDblClick(); };
    onCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    Timer.onTimer = [this] { TimerTimer(); };
    // Disabled before close() so the message closes the window only once.
    FehlerTimer.onTimer = [this] {
        FehlerTimer.setEnabled(false);
        close();
    };
}

TVideoForm::~TVideoForm() {
    if (handle_) services.messages->unregisterWindow(handle_);
}

void TVideoForm::FormCreate(const std::vector<std::string>& args) {
    const Point origin = windowOrigin(screens_);
    // Reset to 0, so a close that sets no reason, such as a file that is not there, reports 0.
    // Without a volume switch the player's gain is left as it is.
    EndReason = 0;
    const protocol::KinoluxArgs a = protocol::parseKinoluxArgs(args);
    MediaFile = a.mediaFile;
    WindowWidth = a.width;
    WindowHeight = a.height;
    StartPosition = a.startMs;
    StartPaused = a.startPaused;
    if (a.volume) setVolumeOf(*a.volume);
    setBounds(origin.x, origin.y, WindowWidth, WindowHeight);
    // Registered before show, so commands, Close included, are heard during a delayed start.
    handle_ = services.messages->registerWindow(protocol::caption::Kinolux,
                                                [this](const WindowMessage& m) { return playerCommand(m); });
    // A negative start delays show by its size: −3000 shows after 3000 ms. closed_ keeps a window
    // that was closed meanwhile from being shown.
    if (StartPosition < 0)
        singleShot(*services.loop, -StartPosition, [this] {
            if (!closed_) show();
        });
    else show();
}

void TVideoForm::FormShow() {
    if (!isRegularFile(MediaFile)) {
        // Closing from inside the showing would hide a window still being shown.
        services.loop->post([this] { close(); });
        return;
    }
    if (isAudioFile(MediaFile)) openAudio();
    else openVideo();
}

// On failure the message replaces the panel and FehlerTimer closes after 3000 ms; callers then
// return without reporting a length or starting the timer.
bool TVideoForm::openFile() {
    if (MediaPlayer.open(MediaFile)) return true;
    VideoPanel.hide();
    FehlerLabel.setCaption(MediaPlayer.lastError() + "\n" + std::filesystem::path(MediaFile).filename().string());
    FehlerLabel.show();
    FehlerTimer.setEnabled(true);
    return false;
}

void TVideoForm::openVideo() {
    const double r = videoAspect(MediaFile);
    Image.hide();
    const Rect panel = fitPanel(WindowWidth, WindowHeight, r);
    VideoPanel.setBounds(panel.left, panel.top, panel.width(), panel.height());
    // A name that names the shape corrects a wrongly flagged video: the
    // picture fills the panel of that shape. Otherwise it keeps its own.
    MediaPlayer.setAspectOverride(namedAspect(MediaFile));
    if (!openFile()) return;
    // Only a positive start seeks; 0 or a delayed start plays from the beginning.
    if (StartPosition > 0) MediaPlayer.setPositionMs(StartPosition);
    report(rep::Length, static_cast<std::int32_t>(MediaPlayer.lengthMs()));
    // A paused start leaves the player Open until PauseResume.
    if (!StartPaused) playerPlay();
    Timer.setEnabled(true);
}

void TVideoForm::openAudio() {
    VideoPanel.setBounds(0, 0, WindowWidth, WindowHeight);
    Image.setBitmap(stillPicture());
    Image.show();
    if (!openFile()) return;
    if (StartPosition > 0) MediaPlayer.setPositionMs(StartPosition);
    report(rep::Length, static_cast<std::int32_t>(MediaPlayer.lengthMs()));
    // Sound files play at once, whatever StartPaused says.
    playerPlay();
    Timer.setEnabled(true);
}

// Each 100 ms tick: with a 10000 ms file at 9100, remaining is 900 < 1000, so it closes with
// EndReached. When not Playing, remaining stays 30000 unless the player stopped while playing_ was
// set.
void TVideoForm::TimerTimer() {
    const MediaMode mode = MediaPlayer.mode();
    std::int64_t remaining = kNotPlayingLeftMs;
    if (mode == MediaMode::Playing) {
        const std::int64_t position = MediaPlayer.positionMs();
        report(rep::Position, static_cast<std::int32_t>(position));
        // Without a known length the file plays until the player stops at its end.
        const std::int64_t length = MediaPlayer.lengthMs();
        if (length > 0) remaining = length - position;
    } else if (mode == MediaMode::Stopped && playing_) {
        // Told to play, the player stopped by itself: at the end of the file
        // (also after a seek past it), which would otherwise never close.
        remaining = 0;
    }
    if (remaining < kEndMs) {
        EndReason = rep::EndReached;
        close();
    }
}

void TVideoForm::VideoPanelDblClick() {
    EndReason = rep::EndDoubleClick;
    close();
}

// closed_ makes the body run once, so the player is stopped and closed and Closed is reported one
// time however often close comes; closing is always allowed.
void TVideoForm::FormCloseQuery(bool& canClose) {
    canClose = true;
    if (closed_) return;
    closed_ = true;
    Timer.setEnabled(false);
    FehlerTimer.setEnabled(false);
    const MediaMode mode = MediaPlayer.mode();
    if (mode == MediaMode::Playing || mode == MediaMode::Paused) playerStop();
    if (MediaPlayer.mode() != MediaMode::NotReady) MediaPlayer.close();
    report(rep::Closed, EndReason);
    if (handle_) services.messages->unregisterWindow(handle_);
    handle_ = 0;
}

void TVideoForm::report(std::uint32_t code, std::int32_t value) {
    protocol::postReport(*services.messages, code, value);
}

void TVideoForm::playerPlay() {
    MediaPlayer.play();
    playing_ = true;
}

void TVideoForm::playerStop() {
    MediaPlayer.stop();
    playing_ = false;
}

// The value is clamped to 0..128, times 512, capped at 65535: 64 gives 32768 / 65535, 128 gives
// 65536 capped to gain 1, negatives give 0.
void TVideoForm::setVolumeOf(int value) {
    // Both channels of the wave output at value × 512 of 65535.
    const int level = std::clamp(value, 0, 65535 / 512 + 1) * 512;
    MediaPlayer.setVolume(std::min(level, 65535) / 65535.0);
}

std::int32_t TVideoForm::playerCommand(const WindowMessage& m) {
    // Only player commands, and none after close. mode is read once, so each branch acts on the
    // state before the command.
    if (m.kind != MessageKind::PlayerCmd || closed_) return 0;
    const MediaMode mode = MediaPlayer.mode();
    const bool active = mode == MediaMode::Playing || mode == MediaMode::Paused;
    switch (m.wParam) {
        case cmd::Close:
            EndReason = rep::EndClosedByCommand;
            close();
            break;
        case cmd::SeekAndPlay:
            // Stopping first when active, then seeking and playing, gives the same result from any
            // mode.
            if (active) playerStop();
            MediaPlayer.setPositionMs(m.lParam);
            playerPlay();
            break;
        case cmd::Pause:
            if (m.lParam == cmd::PauseResume) {
                // Already Playing, or NotReady, it does nothing.
                if (mode == MediaMode::Paused || mode == MediaMode::Open || mode == MediaMode::Stopped) playerPlay();
            } else if (m.lParam == cmd::PauseOnly) {
                if (mode == MediaMode::Playing) {
                    MediaPlayer.pause();
                    playing_ = false;
                }
            } else if (m.lParam == cmd::PauseStop) {
                if (active) playerStop();
            } else if (active) {
                MediaPlayer.togglePause();
                playing_ = MediaPlayer.mode() == MediaMode::Playing;
            }
            break;
        case cmd::Stop:
            if (active) playerStop();
            break;
        case cmd::Seek:
            // A paused file moves and stays paused; a playing one goes on from there.
            if (mode == MediaMode::Paused) {
                MediaPlayer.setPositionMs(m.lParam);
            } else if (mode == MediaMode::Playing) {
                playerStop();
                MediaPlayer.setPositionMs(m.lParam);
                playerPlay();
            }
            break;
        case cmd::Volume: setVolumeOf(m.lParam); break;
        default: break;
    }
    return 0;
}

}  // namespace qb::kinolux
