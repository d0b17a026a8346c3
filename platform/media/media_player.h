#pragma once
// The media player of Singalo and Kinolux: one file at a time, opened and
// played with a position and length in milliseconds, and a state.
//
// MpvPlayer (mpv_player.h) plays through libmpv; VirtualMediaPlayer
// (testing/) plays in the virtual time of tests. Every call is made on the
// program's user-interface thread; none of them blocks except open().
// openLive() and close() never wait for a source that does not answer.

#include <cstdint>
#include <string>

namespace qb {

// NotReady: nothing open (or closed). Open: opened, not yet started.
// Stopped: was playing or paused and was stopped (the position stays; play
// starts from it), or played to the end.
enum class MediaMode { NotReady, Open, Playing, Paused, Stopped };

class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // Open a file and wait until it is ready (or has failed). True when it
    // opened; then the mode is Open at position 0. False: NotReady, and
    // lastError() says why in a short text.
    virtual bool open(const std::string& path) = 0;
    // Start a live source (a camera) without waiting for it: returns at once,
    // and the source plays as soon as it has opened. Until then, and when it
    // fails, the mode stays NotReady; the player notices the outcome on its
    // next call. close() gives the source up at any time.
    virtual void openLive(const std::string& path) = 0;
    virtual void close() = 0;

    virtual void play() = 0;         // from Open, Stopped or Paused
    virtual void pause() = 0;        // Playing -> Paused (pause only)
    virtual void togglePause() = 0;  // Playing <-> Paused
    virtual void stop() = 0;         // Playing/Paused -> Stopped

    virtual MediaMode mode() const = 0;
    virtual std::int64_t positionMs() const = 0;
    // Move to ms (clamped to the file); the mode stays. A file of unknown
    // length stays where it is.
    virtual void setPositionMs(std::int64_t ms) = 0;
    // 0 when the file does not say how long it is (a raw stream, some live
    // or broken files): such a file plays until the mode becomes Stopped.
    virtual std::int64_t lengthMs() const = 0;
    // Whether the open file has a picture to show (false for pure sound).
    virtual bool hasVideo() const = 0;

    // The shape the picture is shown in, width over height, whatever the file
    // says (the picture then fills a display of that shape); 0 shows the
    // file's own shape. Holds for every file opened after it until changed.
    virtual void setAspectOverride(double aspect) = 0;
    virtual double aspectOverride() const = 0;

    // The player's own output gain, 0.0 silent to 1.0 full (linear amplitude);
    // never the desktop's mixer.
    virtual void setVolume(double gain) = 0;
    virtual double volume() const = 0;

    virtual std::string lastError() const = 0;
};

}  // namespace qb
