#include "platform/audio/resampled_source.h"

#include "platform/audio/pcm.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qb {

namespace {
constexpr long kFeedFrames = 4096;        // input frames handed over per call
constexpr std::int64_t kPreroll = 2048;   // input frames before a new place
constexpr std::int64_t kOutChunk = 4096;  // output frames asked for at once
}  // namespace

struct ResampledSource::State {
    SRC_STATE* src = nullptr;
    ~State() {
        if (src) src_delete(src);
    }
};

ResampledSource::ResampledSource(std::unique_ptr<SoundSource> in) : in_(std::move(in)), state_(new State) {}

ResampledSource::~ResampledSource() = default;

std::unique_ptr<ResampledSource> ResampledSource::wrap(std::unique_ptr<SoundSource> in) {
    if (!in || in->rate() <= 0) return nullptr;
    std::unique_ptr<ResampledSource> s(new ResampledSource(std::move(in)));
    const std::int64_t rate = s->in_->rate();
    const std::int64_t g = std::gcd<std::int64_t>(kEngineRate, rate);
    s->up_ = kEngineRate / g;
    s->down_ = rate / g;
    s->ratio_ = static_cast<double>(kEngineRate) / static_cast<double>(rate);
    if (src_is_valid_ratio(s->ratio_) == 0) return nullptr;
    int err = 0;
    s->state_->src = src_callback_new(&ResampledSource::feed, SRC_SINC_MEDIUM_QUALITY, 2, &err, s.get());
    if (!s->state_->src) return nullptr;
    s->frames_ = static_cast<std::int64_t>(std::llround(static_cast<double>(s->in_->frames()) * s->ratio_));
    s->inBuf_.resize(static_cast<std::size_t>(2 * kFeedFrames));
    s->outBuf_.resize(static_cast<std::size_t>(2 * kOutChunk));
    return s;
}

long ResampledSource::rate() const { return kEngineRate; }

long ResampledSource::feed(void* self, float** data) {
    auto* s = static_cast<ResampledSource*>(self);
    const std::int64_t n = std::min<std::int64_t>(kFeedFrames, s->in_->frames() - s->inPos_);
    if (n <= 0) return 0;  // the end: the converter gives out what it holds
    s->in_->readFloat(s->inPos_, s->inBuf_.data(), n);
    s->inPos_ += n;
    *data = s->inBuf_.data();
    return static_cast<long>(n);
}

void ResampledSource::restart(std::int64_t frame) {
    src_reset(state_->src);
    // Input frame i meets output frame i × up / down exactly when i is a
    // multiple of down; start on such a frame some way before the place.
    std::int64_t from = std::max<std::int64_t>(0, frame * down_ / up_ - kPreroll);
    from -= from % down_;
    inPos_ = from;
    next_ = from / down_ * up_;
    // Drop what comes out before the place.
    while (next_ < frame) {
        const long n = static_cast<long>(std::min(kOutChunk, frame - next_));
        const long got = src_callback_read(state_->src, ratio_, n, outBuf_.data());
        if (got <= 0) break;
        next_ += got;
    }
}

void ResampledSource::readFloat(std::int64_t frame, float* out, std::int64_t count) {
    std::int64_t done = 0;
    if (frame >= 0 && frame < frames_) {
        if (frame != next_) restart(frame);
        while (next_ == frame + done && done < count && next_ < frames_) {
            const long n = static_cast<long>(std::min(count - done, frames_ - next_));
            const long got = src_callback_read(state_->src, ratio_, n, out + 2 * done);
            if (got <= 0) break;
            done += got;
            next_ += got;
        }
    }
    std::fill(out + 2 * done, out + 2 * count, 0.0f);
    if (done < count) next_ = -1;  // start afresh next time
}

void ResampledSource::read(std::int64_t frame, std::int16_t* out, std::int64_t count) {
    readAsS16(frame, out, count);
}

std::int64_t ResampledSource::shortEnd() const {
    const std::int64_t in = in_->shortEnd();
    if (in < 0) return -1;
    return std::min(frames_, static_cast<std::int64_t>(std::llround(static_cast<double>(in) * ratio_)));
}

}  // namespace qb
