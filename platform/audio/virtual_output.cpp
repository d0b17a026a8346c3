/*
 * Stands in for an audio device under virtual time. Opening a device registers a ticker on the
 * VirtualLoop; for each span of milliseconds, the ticker pulls that span's frames from the mixer
 * and appends them to the device's captured buffer. open_ maps each mixer to its device and
 * ticker, so close removes the ticker and the destructor closes every mixer still open. Captured
 * samples outlive close until clearCaptured runs or the device is opened again.
 */
#include "platform/audio/virtual_output.h"

#include "platform/audio/mixer.h"
#include "platform/audio/pcm.h"
#include "platform/core/virtual_loop.h"

namespace qb {

namespace {
// Each tick takes the difference of two truncated counts rather than truncating each span. That
// way the frames of consecutive ticks always sum to framesAt of the whole time.
std::int64_t framesAt(std::int64_t ms) { return ms * kEngineRate / 1000; }
}  // namespace

VirtualOutput::VirtualOutput(VirtualLoop& loop, std::vector<std::string> names, int defaultDevice)
    : loop_(loop), names_(std::move(names)), default_(defaultDevice) {}

VirtualOutput::~VirtualOutput() {
    while (!open_.empty()) close(*open_.begin()->first);
}

bool VirtualOutput::open(int device, Mixer& mixer) {
    const int d = resolve(device);
    // Only resolved devices 1..names_.size() are valid. A refused device or a mixer that is
    // already open fails.
    if (d < 1 || d > static_cast<int>(names_.size()) || refused_.count(d) || open_.count(&mixer)) return false;
    captured_[d].clear();
    mixer.setWaitForSound(true);  // virtual time: decoding is never late
    Mixer* m = &mixer;
    const int ticker = loop_.addTicker([this, m, d](std::int64_t fromMs, std::int64_t toMs) {
        const std::int64_t n = framesAt(toMs) - framesAt(fromMs);
        if (n <= 0) return;
        auto& buf = captured_[d];
        const std::size_t at = buf.size();
        // Two samples per frame, interleaved stereo.
        buf.resize(at + static_cast<std::size_t>(n) * 2);
        m->pull(buf.data() + at, static_cast<int>(n));
    });
    open_[&mixer] = Open{d, ticker};
    return true;
}

void VirtualOutput::close(Mixer& mixer) {
    auto it = open_.find(&mixer);
    if (it == open_.end()) return;
    loop_.removeTicker(it->second.ticker);
    open_.erase(it);
}

const std::vector<std::int16_t>& VirtualOutput::captured(int device) const {
    // An unknown device gets this static empty vector, so the returned reference stays valid.
    static const std::vector<std::int16_t> none;
    auto it = captured_.find(resolve(device));
    return it == captured_.end() ? none : it->second;
}

void VirtualOutput::clearCaptured() {
    for (auto& [d, buf] : captured_) buf.clear();
}

bool VirtualOutput::isOpen(int device) const {
    const int d = resolve(device);
    for (const auto& [m, o] : open_)
        if (o.device == d) return true;
    return false;
}

}  // namespace qb
