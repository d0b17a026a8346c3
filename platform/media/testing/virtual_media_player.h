#pragma once
// A media player for tests that plays in the virtual time of a VirtualLoop:
// the position moves exactly with the loop's clock while playing, so that a
// test of a window that steers a player runs minutes in milliseconds.
//
// The files it can open are declared with their length; any other file fails
// to open, as a broken file does in the real player.

#include <cstdint>
#include <map>
#include <string>

#include "platform/core/virtual_loop.h"
#include "platform/media/media_player.h"

namespace qb {

class VirtualMediaPlayer final : public MediaPlayer {
public:
    explicit VirtualMediaPlayer(VirtualLoop& loop);
    ~VirtualMediaPlayer() override;

    // lengthMs 0: a file whose length the player does not know; it plays
    // for playsMs (its real length) and then stops.
    void addFile(const std::string& path, std::int64_t lengthMs, bool video = true, std::int64_t playsMs = -1);

    bool open(const std::string& path) override;
    // A declared file opens and plays at once; any other stays NotReady.
    void openLive(const std::string& path) override;
    void close() override;
    void play() override;
    void pause() override;
    void togglePause() override;
    void stop() override;
    MediaMode mode() const override { return mode_; }
    std::int64_t positionMs() const override { return position_; }
    void setPositionMs(std::int64_t ms) override;
    std::int64_t lengthMs() const override { return mode_ == MediaMode::NotReady ? 0 : length_; }
    bool hasVideo() const override { return mode_ != MediaMode::NotReady && video_; }
    void setAspectOverride(double aspect) override { aspect_ = aspect > 0 ? aspect : 0; }
    double aspectOverride() const override { return aspect_; }
    void setVolume(double gain) override;
    double volume() const override { return gain_; }
    std::string lastError() const override { return error_; }

    // What was opened last ("" before any open).
    const std::string& openedPath() const { return path_; }

private:
    struct File {
        std::int64_t lengthMs;
        bool video;
        std::int64_t playsMs;
    };
    VirtualLoop& loop_;
    int ticker_ = 0;
    std::map<std::string, File> files_;
    MediaMode mode_ = MediaMode::NotReady;
    std::string path_;
    std::int64_t length_ = 0;  // as the player reports it
    std::int64_t plays_ = 0;   // where it really ends
    std::int64_t position_ = 0;
    bool video_ = false;
    double gain_ = 1.0;
    double aspect_ = 0;
    std::string error_;
};

}  // namespace qb
