/*
 * Keeps a map of declared files, and moves the position of the opened file from a ticker on the
 * VirtualLoop. Open copies a file's lengths into the current state. Play, pause and stop only
 * switch the mode, which the ticker reads on each tick.
 */
#include "platform/media/testing/virtual_media_player.h"

#include <algorithm>

namespace qb {

VirtualMediaPlayer::VirtualMediaPlayer(VirtualLoop& loop) : loop_(loop) {
    // Each tick adds the elapsed virtual span, capped at plays_. Example: position 900 and plays_
    // 1000, with a tick from 0 to 250, give position 1000 and the mode Stopped.
    ticker_ = loop_.addTicker([this](std::int64_t from, std::int64_t to) {
        if (mode_ != MediaMode::Playing) return;
        position_ = std::min(plays_, position_ + (to - from));
        if (position_ >= plays_) mode_ = MediaMode::Stopped;  // played to the end
    });
}

// The ticker's lambda captures this, so it must be removed before the player is destroyed.
VirtualMediaPlayer::~VirtualMediaPlayer() { loop_.removeTicker(ticker_); }

void VirtualMediaPlayer::addFile(const std::string& path, std::int64_t lengthMs, bool video, std::int64_t playsMs) {
    // A negative playsMs (the default -1) makes the file really end at its declared length. Adding
    // the same path again replaces its entry.
    files_[path] = File{lengthMs, video, playsMs < 0 ? lengthMs : playsMs};
}

bool VirtualMediaPlayer::open(const std::string& path) {
    // Closing first means a failed open leaves the player NotReady at position 0, while path_
    // still records the path that was tried.
    close();
    path_ = path;
    const auto it = files_.find(path);
    if (it == files_.end()) {
        error_ = "Die Datei kann nicht abgespielt werden.";
        return false;
    }
    length_ = it->second.lengthMs;
    plays_ = it->second.playsMs;
    video_ = it->second.video;
    position_ = 0;
    mode_ = MediaMode::Open;
    error_.clear();
    return true;
}

void VirtualMediaPlayer::openLive(const std::string& path) {
    if (open(path)) play();
}

void VirtualMediaPlayer::close() {
    mode_ = MediaMode::NotReady;
    position_ = 0;
}

void VirtualMediaPlayer::play() {
    // A file played to plays_ stays Stopped until setPositionMs moves it back.
    if (mode_ == MediaMode::NotReady || position_ >= plays_) return;
    mode_ = MediaMode::Playing;
}

void VirtualMediaPlayer::pause() {
    if (mode_ == MediaMode::Playing) mode_ = MediaMode::Paused;
}

void VirtualMediaPlayer::togglePause() {
    if (mode_ == MediaMode::Playing) mode_ = MediaMode::Paused;
    else if (mode_ == MediaMode::Paused) mode_ = MediaMode::Playing;
}

void VirtualMediaPlayer::stop() {
    if (mode_ == MediaMode::Playing || mode_ == MediaMode::Paused) mode_ = MediaMode::Stopped;
}

void VirtualMediaPlayer::setPositionMs(std::int64_t ms) {
    if (mode_ == MediaMode::NotReady || length_ <= 0) return;  // no length: cannot be wound
    position_ = std::clamp<std::int64_t>(ms, 0, length_);
}

void VirtualMediaPlayer::setVolume(double gain) { gain_ = std::clamp(gain, 0.0, 1.0); }

}  // namespace qb
