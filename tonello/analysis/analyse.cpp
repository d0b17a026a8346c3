// The whole analysis of one title: decoded at the file's own rate, in
// floats, and fed piece by piece to the loudness, true-peak and tempo meters
// (no buffer of the whole title).

#include "tonello/analysis/loudness.h"
#include "tonello/analysis/tempo.h"
#include "tonello/analysis/title_analysis.h"

#include "platform/audio/decode_native.h"

#include <cassert>
#include <memory>

namespace qb::analysis {
namespace {

class Meters : public NativeSink {
public:
    explicit Meters(const std::atomic<bool>* cancel) : cancel_(cancel) {}

    void begin(long rate) override {
        loudness_ = std::make_unique<LoudnessMeter>(rate);
        tempo_ = std::make_unique<TempoMeter>(rate);
    }
    bool add(const float* stereo, std::int64_t frames) override {
        assert(loudness_ && tempo_);  // begin() came first
        if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed))
            return false;
        loudness_->add(stereo, frames);
        tempo_->add(stereo, frames);
        return true;
    }
    Analysis result() const {
        Analysis a;
        a.lufs = loudness_->lufs();
        a.truePeakDb = loudness_->truePeakDb();
        a.bpm = tempo_->bpm();
        return a;
    }

private:
    const std::atomic<bool>* cancel_;
    std::unique_ptr<LoudnessMeter> loudness_;
    std::unique_ptr<TempoMeter> tempo_;
};

}  // namespace

Analysis analysePcm(const Pcm& pcm, const std::atomic<bool>* cancel) {
    Analysis a;
    measureLoudness(pcm, a, cancel);
    a.bpm = measureTempo(pcm, cancel);
    return a;
}

bool analyseFile(const std::string& path, Analysis& out, const std::atomic<bool>* cancel) {
    Meters meters(cancel);
    if (!decodeFileNative(path, meters))
        return false;
    out = meters.result();
    return true;
}

}  // namespace qb::analysis
