/*
 * Mixes every slotted voice into 16-bit stereo on the audio thread, while other threads add, fade
 * and remove voices under lock_. A voice that leaves its slot goes to retired_, stamped with the
 * epoch, and collectLocked() deletes it once no pull could still hold it. A released voice stays
 * slotted in releasing_ until it is silent.
 */
#include "platform/audio/mixer.h"

#include "platform/audio/pcm_builder.h"

#include <algorithm>
#include <cmath>

namespace qb {

Mixer::~Mixer() {
    for (auto& s : slots_) delete s.exchange(nullptr);
}

Voice* Mixer::add(std::unique_ptr<Voice> voice) {
    const std::lock_guard hold(lock_);
    // Frees the slots of faded voices first, so a table that looked full may still take the new
    // voice.
    collectLocked();
    for (auto& s : slots_) {
        if (s.load() == nullptr) {
            Voice* v = voice.release();
            s.store(v);
            return v;
        }
    }
    // The unique_ptr still owns the voice here, so the voice is deleted on return.
    return nullptr;
}

void Mixer::unslot(Voice* voice) {
    std::erase(releasing_, voice);
    for (auto& s : slots_) {
        if (s.load() == voice) {
            s.store(nullptr);
            // A pull that started before the store may still use the voice;
            // one that starts after it cannot see it.
            retired_.emplace_back(std::unique_ptr<Voice>(voice), epoch_.load());
            break;
        }
    }
}

void Mixer::remove(Voice* voice) {
    const std::lock_guard hold(lock_);
    unslot(voice);
    collectLocked();
}

void Mixer::release(Voice* voice) {
    const std::lock_guard hold(lock_);
    if (voice->release()) unslot(voice);
    else releasing_.push_back(voice);
    collectLocked();
}

bool Mixer::collect() {
    const std::lock_guard hold(lock_);
    collectLocked();
    return !releasing_.empty() || !retired_.empty();
}

std::size_t Mixer::releasingCount() const {
    const std::lock_guard hold(lock_);
    return releasing_.size();
}

std::size_t Mixer::retiredCount() const {
    const std::lock_guard hold(lock_);
    return retired_.size();
}

void Mixer::collectLocked() {
    // Walks backwards because unslot() erases the entry from releasing_, which shifts the entries
    // after it.
    for (std::size_t i = releasing_.size(); i-- > 0;)
        if (releasing_[i]->silent()) unslot(releasing_[i]);
    const std::uint64_t now = epoch_.load();
    // An even stamp means no pull was running when the voice was retired. An odd stamp is safe
    // once the epoch has moved on, since that pull has ended.
    std::erase_if(retired_, [now](const auto& r) { return (r.second & 1) == 0 || r.second != now; });
}

void Mixer::setOutputGain(float left, float right) {
    auto clean = [](float g) { return std::isfinite(g) ? std::clamp(g, 0.0f, 1.0f) : 0.0f; };
    gainL_.store(clean(left));
    gainR_.store(clean(right));
}

void Mixer::pull(std::int16_t* out, int frames) {
    epoch_.fetch_add(1);  // odd: a pull is running
    const float targetL = gainL_.load();
    const float targetR = gainR_.load();
    // Each gain moves at most step per frame, so a full swing from 0 to 1 takes kRampFrames
    // frames.
    constexpr float step = 1.0f / Voice::kRampFrames;
    const bool wait = waitForSound_.load(std::memory_order_relaxed);
    if (!pulled_) {
        curL_ = targetL;
        curR_ = targetR;
        pulled_ = true;
    }
    while (frames > 0) {
        const int n = std::min(frames, Voice::kBlockFrames);
        // mix_ holds one block, so at most kBlockFrames frames are summed at a time.
        std::fill(mix_.begin(), mix_.begin() + 2 * n, 0.0f);
        for (auto& s : slots_) {
            if (Voice* v = s.load()) v->render(mix_.data(), n, wait);
        }
        for (int i = 0; i < n; ++i) {
            curL_ = curL_ < targetL ? std::min(targetL, curL_ + step) : std::max(targetL, curL_ - step);
            curR_ = curR_ < targetR ? std::min(targetR, curR_ + step) : std::max(targetR, curR_ - step);
            out[2 * i] = floatToS16(mix_[static_cast<std::size_t>(2 * i)] * curL_);
            out[2 * i + 1] = floatToS16(mix_[static_cast<std::size_t>(2 * i + 1)] * curR_);
        }
        out += 2 * n;
        frames -= n;
    }
    epoch_.fetch_add(1);  // even: no pull running
}

}  // namespace qb
