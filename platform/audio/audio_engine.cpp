/*
 * Keeps a stack of opened output devices, each with its own Mixer, a map from stream handles to
 * the voice and mixer each stream lives on, and a map from band handles to a stream and band
 * index. New streams go onto the mixer of the device opened last, and free() pops that device
 * after dropping its streams. A stream's file is opened at creation and handed, with its
 * SoundBuffer, to a DecodeWorker made on the first stream; seeks and frees wake that worker. Byte
 * values are frame counts times kBytesPerFrame at the fixed 44,100 Hz rate.
 */
#include "platform/audio/audio_engine.h"

#include "platform/audio/audio_output.h"
#include "platform/audio/decode_worker.h"
#include "platform/audio/mixer.h"
#include "platform/audio/peaking_filter.h"
#include "platform/audio/sound_source.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace qb {

AudioEngine::AudioEngine(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {}

AudioEngine::~AudioEngine() {
    // Devices are released last first, each dropping its streams and being forgotten by the
    // worker, before the worker thread is stopped and joined.
    while (free()) {}
    worker_.reset();
}

bool AudioEngine::init(int device, int freq) {
    if (freq != kSampleRate || !output_) return false;
    // -1 asks for the default; any other number must lie in 1..outputDeviceCount(), so 0 is
    // refused.
    if (device != -1 && (device < 1 || device > outputDeviceCount())) return false;
    const int number = device == -1 ? output_->defaultDevice() : device;
    for (const Device& d : devices_) {
        // Refuses a repeated request or a device already open under its resolved number: with
        // default 2, init(-1) then init(2) fails. A resolved 0 (default unknown) is not compared,
        // so then only a repeated -1 is caught.
        if (d.requested == device || (number != 0 && d.number == number)) return false;
    }
    auto mixer = std::make_unique<Mixer>();
    // The mixer gets the current program gain before the output opens, so its first block already
    // uses it.
    mixer->setOutputGain(gainL_, gainR_);
    // On failure the new mixer is destroyed here and devices_ stays as it was.
    if (!output_->open(device, *mixer)) return false;
    devices_.push_back(Device{device, number, std::move(mixer)});
    return true;
}

int AudioEngine::outputDeviceCount() const { return output_ ? static_cast<int>(output_->deviceNames().size()) : 0; }

bool AudioEngine::deviceInfo(int device, DeviceInfo& info) const {
    if (!output_) return false;
    const auto names = output_->deviceNames();
    if (device < 1 || device > static_cast<int>(names.size())) return false;
    info.name = names[static_cast<std::size_t>(device - 1)];
    info.flags = kDeviceEnabled | kDeviceTypeSpeakers;
    if (output_->defaultDevice() == device) info.flags |= kDeviceDefault;
    // Matching the resolved number also flags a device that was opened as -1.
    for (const Device& d : devices_)
        if (d.number == device) info.flags |= kDeviceInitialised;
    return true;
}

bool AudioEngine::free() {
    if (devices_.empty()) return false;
    Mixer* mixer = devices_.back().mixer.get();
    // The iterator moves on before dropStream erases cur, so the erase does not invalidate the
    // loop.
    for (auto it = streams_.begin(); it != streams_.end();) {
        auto cur = it++;
        if (cur->second.mixer == mixer) dropStream(cur);
    }
    // The output is closed first so the audio thread stops mixing; forget() then keeps the worker
    // from collecting on a mixer that is about to be deleted.
    output_->close(*mixer);
    if (worker_) worker_->forget(mixer);
    devices_.pop_back();  // deletes the mixer and the voices it still holds
    return true;
}

std::uint32_t AudioEngine::newHandle() {
    for (;;) {
        // The counter may wrap; 0 is skipped, as is any value still held by a stream or a band, so
        // the two kinds of handle never collide.
        const std::uint32_t h = next_++;
        if (h != 0 && !streams_.count(h) && !bands_.count(h)) return h;
    }
}

Voice* AudioEngine::voiceOf(StreamHandle h) const {
    auto it = streams_.find(h);
    return it == streams_.end() ? nullptr : it->second.voice;
}

void AudioEngine::dropStream(std::map<StreamHandle, Stream>::iterator it) {
    // The stream's band handles go with it, so no band outlives its stream.
    for (FxHandle fx : it->second.bands) bands_.erase(fx);
    // The worker lets the file go at its next turn.
    it->second.voice->cancelDecoding();
    if (worker_) worker_->wake();
    // It fades out over a few milliseconds and leaves the mix afterwards;
    // the worker lets it go then.
    it->second.mixer->release(it->second.voice);
    // Registers the mixer so the worker collects the released voice after its fade even if the
    // engine is not called again.
    if (worker_) worker_->reapLater(it->second.mixer);
    // Erased last because the steps above read it->second.
    streams_.erase(it);
}

StreamHandle AudioEngine::createStream(const std::string& path) {
    if (devices_.empty()) return 0;
    // Opened once (the length is known then); decoded and, at another
    // rate, resampled by the worker while the stream waits and plays.
    std::unique_ptr<SoundSource> source = openSoundSource(path);
    if (!source) return 0;
    std::shared_ptr<SoundBuffer> sound;
    try {
        // The buffer covers the whole length up front; too large a file gives 0 instead of an
        // exception.
        sound = std::make_shared<SoundBuffer>(source->frames());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    Mixer* mixer = devices_.back().mixer.get();
    Voice* voice = mixer->add(std::make_unique<Voice>(sound));
    // The mixer can refuse the voice; the source and sound are then released on return.
    if (!voice) return 0;
    if (!worker_) worker_ = std::make_unique<DecodeWorker>();
    worker_->add(std::move(source), sound);
    const StreamHandle h = newHandle();
    streams_[h] = Stream{voice, mixer, {}};
    return h;
}

std::size_t AudioEngine::decodingStreams() const { return worker_ ? worker_->pending() : 0; }

std::size_t AudioEngine::fadingStreams() const {
    std::size_t n = 0;
    for (const Device& d : devices_) n += d.mixer->releasingCount();
    return n;
}

bool AudioEngine::freeStream(StreamHandle h) {
    auto it = streams_.find(h);
    if (it == streams_.end()) return false;
    dropStream(it);
    return true;
}

bool AudioEngine::play(StreamHandle h) {
    Voice* v = voiceOf(h);
    if (!v) return false;
    v->setState(StreamState::Playing);
    return true;
}

bool AudioEngine::stop(StreamHandle h) {
    Voice* v = voiceOf(h);
    if (!v) return false;
    v->setState(StreamState::Stopped);
    return true;
}

bool AudioEngine::pause(StreamHandle h) {
    Voice* v = voiceOf(h);
    if (!v || v->state() != StreamState::Playing) return false;
    v->setState(StreamState::Paused);
    return true;
}

StreamState AudioEngine::state(StreamHandle h) const {
    Voice* v = voiceOf(h);
    return v ? v->state() : StreamState::Stopped;
}

std::int64_t AudioEngine::lengthBytes(StreamHandle h) const {
    Voice* v = voiceOf(h);
    return v ? v->frames() * kBytesPerFrame : -1;
}

std::int64_t AudioEngine::positionBytes(StreamHandle h) const {
    Voice* v = voiceOf(h);
    return v ? v->position() * kBytesPerFrame : -1;
}

bool AudioEngine::setPositionBytes(StreamHandle h, std::int64_t pos) {
    Voice* v = voiceOf(h);
    if (!v || pos < 0 || pos > v->frames() * kBytesPerFrame) return false;
    // Rounds down to a whole frame: pos 4003 gives frame 1000. pos equal to the length is
    // accepted.
    v->seek(pos / kBytesPerFrame);
    // Wakes the worker so it decodes from the new wanted frame first.
    if (worker_ && !v->sound().complete()) worker_->wake();
    return true;
}

double AudioEngine::bytesToSeconds(StreamHandle h, std::int64_t bytes) const {
    if (!voiceOf(h)) return -1.0;
    // E.g. 176400 bytes / (4 × 44100) = 1.0 s.
    return static_cast<double>(bytes) / (kBytesPerFrame * kSampleRate);
}

std::int64_t AudioEngine::secondsToBytes(StreamHandle h, double seconds) const {
    if (!voiceOf(h)) return -1;
    // Also catches NaN, for which every comparison is false.
    if (!(seconds > 0.0)) return 0;
    // The 1e-6 frame margin makes a result a hair below a boundary count as on it: 22049.9999999
    // floors to 22050, not 22049.
    const double frames = std::floor(seconds * kSampleRate + 1e-6);
    constexpr std::int64_t kMaxFrames = std::numeric_limits<std::int64_t>::max() / kBytesPerFrame;
    // Caps at the largest whole frame count whose byte value still fits in int64, so neither the
    // cast nor the multiply overflows.
    if (frames >= static_cast<double>(kMaxFrames)) return kMaxFrames * kBytesPerFrame;
    return static_cast<std::int64_t>(frames) * kBytesPerFrame;
}

bool AudioEngine::setVolume(StreamHandle h, float volume) {
    Voice* v = voiceOf(h);
    // NaN is refused because std::clamp would pass it through; infinities clamp to the bounds.
    if (!v || std::isnan(volume)) return false;
    v->setVolume(std::clamp(volume, 0.0f, 1.0f));
    return true;
}

bool AudioEngine::setLevelGain(StreamHandle h, float gain) {
    Voice* v = voiceOf(h);
    if (!v || std::isnan(gain)) return false;
    v->setLevelGain(std::clamp(gain, 0.0f, Voice::kMaxLevelGain));
    return true;
}

float AudioEngine::levelGain(StreamHandle h) const {
    Voice* v = voiceOf(h);
    return v ? v->levelGain() : -1.0f;
}

float AudioEngine::volume(StreamHandle h) const {
    Voice* v = voiceOf(h);
    return v ? v->volume() : -1.0f;
}

FxHandle AudioEngine::addEqBand(StreamHandle h, const EqBandParams& params) {
    auto it = streams_.find(h);
    if (it == streams_.end() || !bandIsValid(params, kSampleRate)) return 0;
    // A negative index means the voice has no room for another band.
    const int index = it->second.voice->addBand(params);
    if (index < 0) return 0;
    const FxHandle fx = newHandle();
    bands_[fx] = Band{h, index};
    it->second.bands.push_back(fx);
    return fx;
}

bool AudioEngine::eqBand(FxHandle fx, EqBandParams& params) const {
    auto it = bands_.find(fx);
    if (it == bands_.end()) return false;
    // voiceOf is not null here: dropStream erases a stream's bands before the stream, so every
    // band in bands_ refers to a live stream.
    params = voiceOf(it->second.stream)->band(it->second.index);
    return true;
}

bool AudioEngine::setEqBand(FxHandle fx, const EqBandParams& params) {
    auto it = bands_.find(fx);
    if (it == bands_.end() || !bandIsValid(params, kSampleRate)) return false;
    voiceOf(it->second.stream)->setBand(it->second.index, params);
    return true;
}

void AudioEngine::setOutputGain(float left, float right) {
    // Non-finite gains become 0 (silent); finite ones are clamped, e.g. 1.5 to 1 and -0.2 to 0.
    auto clean = [](float g) { return std::isfinite(g) ? std::clamp(g, 0.0f, 1.0f) : 0.0f; };
    gainL_ = clean(left);
    gainR_ = clean(right);
    // The stored pair is also what later init() calls give to new mixers.
    for (Device& d : devices_) d.mixer->setOutputGain(gainL_, gainR_);
}

}  // namespace qb
