#pragma once
// The media player on libmpv. Files stay loaded at their end (the last
// picture stays, the mode becomes Stopped), so that the window owning the
// player decides when to close.
//
// All calls come from the user-interface thread. libmpv runs its own
// threads; this class reads its events without waiting, on each call, so
// that nothing needs to wake the user-interface thread.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/media_player.h"

struct mpv_handle;

namespace qb {

struct MpvOptions {
    // "libmpv": pictures are drawn by a display (platform/qt/video_display.h)
    // through the render interface; "x11" or "gpu": the player draws them
    // itself into the window given by setWindow (platform/qt/video_window.h);
    // "null": decoded and dropped (tests).
    std::string videoOutput = "libmpv";
    // "" picks the system's sound server; "null" for tests.
    std::string audioOutput;
    // Longest wait for a file to open before it counts as failed.
    int openTimeoutMs = 15000;
    // Further libmpv options, set in this order before it starts.
    std::vector<std::pair<std::string, std::string>> extra;
};

class MpvPlayer final : public MediaPlayer {
public:
    explicit MpvPlayer(MpvOptions options = {});
    ~MpvPlayer() override;
    MpvPlayer(const MpvPlayer&) = delete;
    MpvPlayer& operator=(const MpvPlayer&) = delete;

    bool open(const std::string& path) override;
    void openLive(const std::string& path) override;
    void close() override;
    void play() override;
    void pause() override;
    void togglePause() override;
    void stop() override;
    MediaMode mode() const override;
    std::int64_t positionMs() const override;
    void setPositionMs(std::int64_t ms) override;
    std::int64_t lengthMs() const override;
    bool hasVideo() const override;
    void setAspectOverride(double aspect) override;
    double aspectOverride() const override { return aspect_; }
    void setVolume(double gain) override;
    double volume() const override { return gain_; }
    std::string lastError() const override { return error_; }

    // For the display that draws the pictures (render context). Null when
    // libmpv could not be started.
    mpv_handle* handle() const { return mpv_; }
    // The native window the player's own picture output draws into (a child
    // window of its own inside it, which takes no mouse or keyboard input).
    // Takes effect for the next file opened.
    void setWindow(std::int64_t windowId);
    // End libmpv now, with its threads and outputs: before the window its
    // picture output draws into goes away (its own window inside it would
    // otherwise be torn down after it). The player stays closed for good.
    void shutDown();
    // Run before a file opens, so that a display can get ready first (its
    // render context must exist when the video output starts).
    std::function<void()> beforeOpen;
    // Run once a file has opened (a display shows itself only for a picture).
    std::function<void()> afterOpen;

private:
    void drainEvents() const;
    bool flag(const char* name) const;
    void setPaused(bool paused);

    MpvOptions options_;
    mpv_handle* mpv_ = nullptr;
    // Changed by drainEvents when a live source has opened (openLive).
    mutable MediaMode mode_ = MediaMode::NotReady;
    // A live source being opened: asked for (loadfile sent), started (libmpv
    // began with it); none once it opened or failed.
    enum class Live { None, Asked, Started };
    mutable Live live_ = Live::None;
    double gain_ = 1.0;
    double aspect_ = 0;
    std::string error_;
    // A seek in progress: its target is the position until libmpv has got there.
    mutable std::int64_t seekTarget_ = -1;
};

}  // namespace qb
