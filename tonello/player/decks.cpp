#include "tonello/player/decks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qb::tonello {

std::string formatMs(std::int32_t ms) {
    // Truncating division, as the count-downs have always read: -5,000 ms is
    // minute 0 and second -5.0.
    const std::int32_t minutes = ms / 60000;
    const double seconds = (ms % 60000) / 1000.0;
    char m[16], s[16];
    std::snprintf(m, sizeof m, "%2d", static_cast<int>(minutes));
    std::snprintf(s, sizeof s, "%4.1f", seconds);
    std::string mm(m), ss(s);
    if (!mm.empty() && mm[0] == ' ') mm[0] = '0';
    if (!ss.empty() && ss[0] == ' ') ss[0] = '0';
    return mm + ":" + ss;
}

int takeoverPosition(int volumePosition, int takeoverShare) {
    return 127 - static_cast<int>(std::lround((127 - volumePosition) * (100 - takeoverShare) / 100.0));
}

std::int32_t streamMs(const AudioEngine& audio, StreamHandle h, std::int64_t bytes) {
    const double s = audio.bytesToSeconds(h, bytes);
    return s < 0 ? 0 : static_cast<std::int32_t>(std::lround(s * 1000.0));
}

}  // namespace qb::tonello
