/*
 * Drives one libmpv handle for MpvPlayer: the constructor configures and starts it, and with a
 * null handle (failed start or shutDown) the mode stays NotReady and no call reaches libmpv. The
 * player's mode is kept in mode_ beside libmpv's pause flag, and mode(), positionMs(), open(),
 * openLive() and close() read libmpv's events without blocking through drainEvents. Only open()
 * waits, for the file to load or fail; openLive() just sends the request, and drainEvents later
 * moves live_ from Asked to Started to None. A seek's target stands in for the position until
 * libmpv reports that playback restarted.
 */
#include "platform/media/mpv_player.h"

#include <mpv/client.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

namespace qb {

namespace {
double secondsOf(mpv_handle* mpv, const char* name, double fallback) {
    double v = 0;
    if (!mpv || mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &v) < 0) return fallback;
    return v;
}
// Rounds to the nearest millisecond: 1.2345 s gives llround(1234.5) = 1235 ms.
std::int64_t msOf(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1000.0)); }
}  // namespace

// On any failure mpv_ stays null and error_ holds the text that lastError() returns.
MpvPlayer::MpvPlayer(MpvOptions options) : options_(std::move(options)) {
    mpv_ = mpv_create();
    if (!mpv_) {
        error_ = "Der Medienspieler kann nicht gestartet werden.";
        return;
    }
    const auto set = [this](const char* name, const std::string& value) {
        mpv_set_option_string(mpv_, name, value.c_str());
    };
    set("vo", options_.videoOutput);
    // An empty audioOutput leaves ao unset, so libmpv uses its own default.
    if (!options_.audioOutput.empty()) set("ao", options_.audioOutput);
    set("idle", "yes");
    set("keep-open", "always");
    set("pause", "yes");
    set("audio-display", "no");
    set("input-default-bindings", "no");
    set("input-vo-keyboard", "no");
    // Mouse events on the picture belong to the window that shows it.
    set("input-cursor", "no");
    set("cursor-autohide", "no");
    set("osc", "no");
    set("terminal", "no");
    set("config", "no");
    set("load-scripts", "no");
    set("ytdl", "no");
    set("hwdec", "no");
    set("keepaspect", "yes");
    // Set after the fixed options, so an entry of the same name replaces the value given above.
    for (const auto& [name, value] : options_.extra) set(name.c_str(), value);
    // A handle that fails to initialise is destroyed at once; the player then acts as one whose
    // libmpv never started.
    if (mpv_initialize(mpv_) < 0) {
        mpv_terminate_destroy(mpv_);
        mpv_ = nullptr;
        error_ = "Der Medienspieler kann nicht gestartet werden.";
    }
}

MpvPlayer::~MpvPlayer() { shutDown(); }

// Can run more than once: the destructor calls it again, and with mpv_ null that call only resets
// the fields.
void MpvPlayer::shutDown() {
    if (mpv_) mpv_terminate_destroy(mpv_);
    mpv_ = nullptr;
    mode_ = MediaMode::NotReady;
    seekTarget_ = -1;
}

void MpvPlayer::drainEvents() const {
    if (!mpv_) return;
    for (;;) {
        const mpv_event* e = mpv_wait_event(mpv_, 0);
        if (e->event_id == MPV_EVENT_NONE) return;
        // Playback restarting ends a seek, so positionMs reads time-pos again.
        if (e->event_id == MPV_EVENT_PLAYBACK_RESTART) seekTarget_ = -1;
        // A live source must first start, then load: FILE_LOADED counts only in Started and makes
        // the mode Playing, since openLive cleared the pause; END_FILE in Started means it failed,
        // and the mode stays NotReady.
        if (live_ == Live::Asked && e->event_id == MPV_EVENT_START_FILE) live_ = Live::Started;
        else if (live_ == Live::Started && e->event_id == MPV_EVENT_FILE_LOADED) {
            live_ = Live::None;
            mode_ = MediaMode::Playing;
            // afterOpen can thus run inside any call that drains events, mode() included.
            if (afterOpen) afterOpen();
        } else if (live_ == Live::Started && e->event_id == MPV_EVENT_END_FILE) {
            live_ = Live::None;
        }
    }
}

bool MpvPlayer::flag(const char* name) const {
    int v = 0;
    if (!mpv_ || mpv_get_property(mpv_, name, MPV_FORMAT_FLAG, &v) < 0) return false;
    return v != 0;
}

void MpvPlayer::setPaused(bool paused) {
    if (!mpv_) return;
    int v = paused ? 1 : 0;
    mpv_set_property(mpv_, "pause", MPV_FORMAT_FLAG, &v);
}

bool MpvPlayer::open(const std::string& path) {
    if (!mpv_) return false;
    // Any open file is closed first, so its mode and events do not carry over.
    if (mode_ != MediaMode::NotReady) close();
    if (beforeOpen) beforeOpen();
    // Events still queued are dropped before loadfile, so the wait below starts with an empty
    // queue.
    drainEvents();
    seekTarget_ = -1;
    // Loaded paused, so the file waits at position 0 in mode Open until play().
    setPaused(true);
    const char* cmd[] = {"loadfile", path.c_str(), "replace", nullptr};
    if (mpv_command(mpv_, cmd) < 0) {
        error_ = "Die Datei kann nicht geöffnet werden.";
        return false;
    }
    // Wait until libmpv has read the file (or given up on it).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.openTimeoutMs);
    // FILE_LOADED and END_FILE count only after a START_FILE has been seen in this wait.
    bool started = false;
    for (;;) {
        // The time left is recomputed after each event, so unrelated events never extend the wait:
        // with openTimeoutMs 15000 the loop ends at most 15 s after loadfile.
        const auto left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        const mpv_event* e = mpv_wait_event(mpv_, left);
        if (e->event_id == MPV_EVENT_START_FILE) started = true;
        if (e->event_id == MPV_EVENT_FILE_LOADED && started) {
            mode_ = MediaMode::Open;
            error_.clear();
            if (afterOpen) afterOpen();
            return true;
        }
        if (e->event_id == MPV_EVENT_END_FILE && started) {
            error_ = "Die Datei kann nicht abgespielt werden.";
            const char* stop[] = {"stop", nullptr};
            // mode_ is already NotReady here, since close() ran above when anything was open.
            mpv_command(mpv_, stop);
            return false;
        }
    }
    error_ = "Die Datei öffnet nicht rechtzeitig.";
    const char* stop[] = {"stop", nullptr};
    mpv_command(mpv_, stop);
    return false;
}

void MpvPlayer::openLive(const std::string& path) {
    if (!mpv_) return;
    // A pending live source also counts as open, so a second openLive replaces the first.
    if (mode_ != MediaMode::NotReady || live_ != Live::None) close();
    if (beforeOpen) beforeOpen();
    drainEvents();
    seekTarget_ = -1;
    // Unpaused now, so the source plays the moment it has loaded.
    setPaused(false);
    // Sent without waiting for libmpv's answer: it plays once it has opened.
    const char* cmd[] = {"loadfile", path.c_str(), "replace", nullptr};
    if (mpv_command_async(mpv_, 0, cmd) < 0) {
        error_ = "Die Datei kann nicht geöffnet werden.";
        return;
    }
    error_.clear();
    live_ = Live::Asked;
}

void MpvPlayer::close() {
    if (!mpv_) return;
    const char* cmd[] = {"stop", nullptr};
    if (live_ != Live::None) {
        // A live source still opening may not answer: libmpv gives it up
        // on its own threads, nobody waits for it here.
        mpv_command_async(mpv_, 0, cmd);
        live_ = Live::None;
    } else {
        setPaused(true);
        mpv_command(mpv_, cmd);
    }
    // Events of the closed file are dropped, and the mode resets from whatever state it was in.
    drainEvents();
    seekTarget_ = -1;
    mode_ = MediaMode::NotReady;
}

void MpvPlayer::play() {
    const MediaMode m = mode();
    if (m == MediaMode::NotReady || m == MediaMode::Playing) return;
    if (flag("eof-reached")) return;  // at the end there is nothing left to play
    setPaused(false);
    mode_ = MediaMode::Playing;
}

void MpvPlayer::pause() {
    if (mode() != MediaMode::Playing) return;
    setPaused(true);
    mode_ = MediaMode::Paused;
}

void MpvPlayer::togglePause() {
    const MediaMode m = mode();
    // In Open, Stopped or NotReady nothing changes.
    if (m == MediaMode::Playing) pause();
    else if (m == MediaMode::Paused) play();
}

// Stopping only pauses: the file stays loaded at its position, and play() continues from there.
void MpvPlayer::stop() {
    const MediaMode m = mode();
    if (m != MediaMode::Playing && m != MediaMode::Paused) return;
    setPaused(true);
    mode_ = MediaMode::Stopped;
}

MediaMode MpvPlayer::mode() const {
    drainEvents();
    // Played to the end: the file stays, paused on its last picture.
    if (mode_ == MediaMode::Playing && seekTarget_ < 0 && flag("eof-reached")) return MediaMode::Stopped;
    return mode_;
}

std::int64_t MpvPlayer::positionMs() const {
    if (mode_ == MediaMode::NotReady) return 0;
    drainEvents();
    if (seekTarget_ >= 0) return seekTarget_;
    // An unreadable time-pos gives 0, and negative values are raised to 0.
    return std::max<std::int64_t>(0, msOf(secondsOf(mpv_, "time-pos", 0)));
}

void MpvPlayer::setPositionMs(std::int64_t ms) {
    if (mode_ == MediaMode::NotReady) return;
    // A file that tells no length (a raw stream) cannot be wound: libmpv
    // calls it seekable, but a seek into it lands at its end.
    const std::int64_t length = lengthMs();
    if (length <= 0) return;
    // For a 90000 ms file, ms = 120000 becomes 90000 and is sent as 90 seconds; seekTarget_
    // changes only when libmpv accepts the command.
    const std::int64_t target = std::clamp<std::int64_t>(ms, 0, length);
    const std::string seconds = std::to_string(static_cast<double>(target) / 1000.0);
    const char* cmd[] = {"seek", seconds.c_str(), "absolute+exact", nullptr};
    if (mpv_command(mpv_, cmd) >= 0) seekTarget_ = target;
}

std::int64_t MpvPlayer::lengthMs() const {
    if (mode_ == MediaMode::NotReady) return 0;
    // A missing duration gives 0, the value for unknown length.
    return std::max<std::int64_t>(0, msOf(secondsOf(mpv_, "duration", 0)));
}

bool MpvPlayer::hasVideo() const {
    if (mode_ == MediaMode::NotReady || !mpv_) return false;
    char* vid = mpv_get_property_string(mpv_, "vid");
    const bool has = vid && std::string(vid) != "no";
    mpv_free(vid);
    return has;
}

void MpvPlayer::setAspectOverride(double aspect) {
    // Stored even without a handle, so aspectOverride() reports it; NaN, infinities and values up
    // to 0 become 0, the file's own shape.
    aspect_ = std::isfinite(aspect) && aspect > 0 ? aspect : 0;
    if (!mpv_) return;
    // "-1": the stream's (or container's) own aspect. Written without the
    // locale, which could make the decimal point a comma.
    std::array<char, 32> text{};
    // 16/9 is written as "1.777778"; the last byte of the zeroed array stays 0 and ends the
    // string.
    if (aspect_ > 0) std::to_chars(text.data(), text.data() + text.size() - 1, aspect_, std::chars_format::fixed, 6);
    else std::copy_n("-1", 2, text.data());
    mpv_set_property_string(mpv_, "video-aspect-override", text.data());
}

void MpvPlayer::setWindow(std::int64_t windowId) {
    if (!mpv_) return;
    mpv_set_property(mpv_, "wid", MPV_FORMAT_INT64, &windowId);
}

void MpvPlayer::setVolume(double gain) {
    gain_ = std::clamp(gain, 0.0, 1.0);
    if (!mpv_) return;
    // libmpv's volume is cubic: percent = 100 × cube root of the amplitude.
    double percent = 100.0 * std::cbrt(gain_);
    mpv_set_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &percent);
}

}  // namespace qb
