// Tempo from aubio's spectral energy curve (windowed FFT magnitudes and spectral
// descriptor "energy"; its rises are the onsets). aubio's own beat tracker
// settles on a third, half or quarter of the tempo for plain four-to-the-floor
// patterns above 120 BPM (measured: 128 -> 42.6, 140 -> 35, 174 -> 87), and
// finds "beats" in a steady tone, so the tempo is read from the onset curve's
// autocorrelation instead:
//  - each beat period from 60 to 200 BPM is scored by the curve's
//    correlation at one to four periods;
//  - the shortest period scoring near the best wins: half the tempo scores as
//    high as the tempo itself, double the tempo only scores high when the
//    off-beats are as strong as the beats (then the music is that fast);
//  - the period is refined at the farthest multiple that still fits the
//    window (one hop is 11.6 ms, about 3 BPM at 174 BPM; over eight beats it
//    is an eighth of that, interpolated finer still).
// The energy curve, not the spectral flux: the flux weighs a hi-hat as much
// as a kick drum, so straight eighths on the hi-hat read as double tempo
// (measured: 70 -> 140.1, 90 -> 179.9); the energy follows kick and snare.

#include "tonello/analysis/tempo.h"

#include "tonello/analysis/title_analysis.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qb::analysis {
namespace {

constexpr unsigned kHop = 512;
constexpr unsigned kWindow = 1024;
constexpr double kSlowest = 60.0;
constexpr double kFastest = 200.0;
// Below this normalised correlation there is no steady beat.
constexpr double kMinStrength = 0.15;

// Above a moving mean of about a third of a second, half-wave rectified: the
// onsets stand out, slow swells of level do not.
std::vector<double> onsetsOnly(const std::vector<double>& c) {
    const std::size_t half = 16;
    std::vector<double> d(c.size(), 0.0);
    double sum = 0.0;
    std::size_t lo = 0, hi = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        while (hi < c.size() && hi <= i + half) sum += c[hi++];
        while (lo + half < i) sum -= c[lo++];
        const double mean = sum / static_cast<double>(hi - lo);
        d[i] = std::max(0.0, c[i] - mean);
    }
    return d;
}

double tempoFromCurve(const std::vector<double>& curve, double hopSeconds) {
    const std::vector<double> d = onsetsOnly(curve);
    const double minLag = 60.0 / kFastest / hopSeconds;
    const double maxLag = 60.0 / kSlowest / hopSeconds;
    const auto maxAcf = static_cast<std::size_t>(std::ceil(4.0 * maxLag)) + 2;
    if (d.size() < 2 * maxAcf)
        return 0.0;
    std::vector<double> r(maxAcf + 1, 0.0);
    for (std::size_t lag = 0; lag <= maxAcf; ++lag) {
        double s = 0.0;
        for (std::size_t i = lag; i < d.size(); ++i)
            s += d[i] * d[i - lag];
        r[lag] = s / static_cast<double>(d.size() - lag);
    }
    if (r[0] <= 0.0)
        return 0.0;
    const double r0 = r[0];
    for (double& v : r) v /= r0;
    auto near = [&](double lag) {
        const auto c = static_cast<std::size_t>(std::lround(lag));
        double m = 0.0;
        for (std::size_t k = c - 1; k <= c + 1 && k <= maxAcf; ++k) m = std::max(m, r[k]);
        return m;
    };
    auto score = [&](double lag) { return (near(lag) + near(2 * lag) + near(3 * lag) + near(4 * lag)) / 4.0; };
    // Score on a grid of a tenth of a hop.
    std::vector<double> lags, scores;
    for (double lag = minLag; lag <= maxLag; lag += 0.1) {
        lags.push_back(lag);
        scores.push_back(score(lag));
    }
    const double best = *std::max_element(scores.begin(), scores.end());
    if (best < kMinStrength)
        return 0.0;
    double period = 0.0;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (scores[i] >= 0.8 * best) {
            // The top of this hill of scores.
            std::size_t j = i;
            while (j + 1 < scores.size() && scores[j + 1] >= scores[j]) ++j;
            period = lags[j];
            break;
        }
    }
    // Refine: the correlation's peak near the period, interpolated by a
    // parabola through its neighbours, then near twice, four times ... that
    // period while it fits, each step starting from the last.
    auto peakNear = [&](double lag) {
        const auto c = static_cast<std::size_t>(std::lround(lag));
        std::size_t peak = c;
        for (std::size_t j = c - 2; j <= c + 2 && j < maxAcf; ++j)
            if (r[j] > r[peak]) peak = j;
        double at = static_cast<double>(peak);
        if (peak > 0 && peak < maxAcf) {
            const double a = r[peak - 1], b = r[peak], e = r[peak + 1];
            const double den = a - 2 * b + e;
            if (den < 0.0) at += 0.5 * (a - e) / den;
        }
        return at;
    };
    double refined = peakNear(period);
    for (int m = 2; m * refined + 3.0 < static_cast<double>(maxAcf); m *= 2)
        refined = peakNear(m * refined) / m;
    return std::round(600.0 / (refined * hopSeconds)) / 10.0;
}

}  // namespace

// aubio's phase vocoder, less the phase: the energy needs only the
// magnitudes, and the phase vocoder's arc tangent per bin took a fifth of the
// whole analysis. Same window ("hanningz"), same overlap, same magnitudes.
struct TempoMeter::Aubio {
    aubio_fft_t* fft = new_aubio_fft(kWindow);
    fvec_t* window = makeWindow();
    fvec_t* recent = new_fvec(kWindow);  // the last kWindow samples, the newest hop last
    fvec_t* frame = new_fvec(kWindow);   // recent, windowed
    fvec_t* complexSpec = new_fvec(kWindow);
    cvec_t* spec = new_cvec(kWindow);  // only its magnitudes are filled
    aubio_specdesc_t* sd = new_aubio_specdesc("energy", kWindow);
    fvec_t* out = new_fvec(1);
    bool ok() const {
        return fft != nullptr && window != nullptr && recent != nullptr && frame != nullptr && complexSpec != nullptr &&
               spec != nullptr && sd != nullptr && out != nullptr;
    }
    ~Aubio() {
        if (out != nullptr) del_fvec(out);
        if (sd != nullptr) del_aubio_specdesc(sd);
        if (spec != nullptr) del_cvec(spec);
        if (complexSpec != nullptr) del_fvec(complexSpec);
        if (frame != nullptr) del_fvec(frame);
        if (recent != nullptr) del_fvec(recent);
        if (window != nullptr) del_fvec(window);
        if (fft != nullptr) del_aubio_fft(fft);
    }
    static fvec_t* makeWindow() {
        char name[] = "hanningz";
        return new_aubio_window(name, kWindow);
    }
    // One hop of new samples in: the energy of the window ending with it.
    double energy(const float* hop) {
        smpl_t* r = recent->data;
        std::copy(r + kHop, r + kWindow, r);
        std::copy(hop, hop + kHop, r + (kWindow - kHop));
        for (unsigned i = 0; i < kWindow; ++i) frame->data[i] = r[i] * window->data[i];
        aubio_fft_do_complex(fft, frame, complexSpec);
        aubio_fft_get_norm(complexSpec, spec);
        aubio_specdesc_do(sd, spec, out);
        return static_cast<double>(out->data[0]);
    }
};

TempoMeter::TempoMeter(long rate)
    : aubio_(std::make_unique<Aubio>()), hopSeconds_(rate > 0 ? static_cast<double>(kHop) / static_cast<double>(rate) : 0.0) {
    if (!aubio_->ok() || rate <= 0)
        aubio_.reset();
    pending_.reserve(2 * kHop);
}

TempoMeter::~TempoMeter() = default;

void TempoMeter::add(const float* stereo, std::int64_t frames) {
    if (!aubio_)
        return;
    for (std::int64_t i = 0; i < frames; ++i) {
        pending_.push_back((stereo[2 * i] + stereo[2 * i + 1]) * 0.5f);
        if (pending_.size() == kHop) {
            curve_.push_back(aubio_->energy(pending_.data()));
            pending_.clear();
        }
    }
}

double TempoMeter::bpm() const { return aubio_ ? tempoFromCurve(curve_, hopSeconds_) : 0.0; }

double measureTempo(const Pcm& pcm, const std::atomic<bool>* cancel) {
    TempoMeter meter(kEngineRate);
    constexpr std::int64_t kSlice = 8192;
    std::vector<float> buf(static_cast<std::size_t>(kSlice) * 2);
    const std::int64_t frames = pcm.frames();
    for (std::int64_t at = 0; at < frames; at += kSlice) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
            break;
        const std::int64_t n = std::min(kSlice, frames - at);
        for (std::int64_t i = 0; i < 2 * n; ++i)
            buf[static_cast<std::size_t>(i)] = static_cast<float>(pcm.samples[static_cast<std::size_t>(2 * at + i)]) * (1.0f / 32768.0f);
        meter.add(buf.data(), n);
    }
    return meter.bpm();
}

}  // namespace qb::analysis
