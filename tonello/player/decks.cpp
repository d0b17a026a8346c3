#include "tonello/player/decks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qb::tonello {

std::string formatMs(std::int32_t ms) {
    // Rounded to tenths first, so that 59,950 ms reads "01:00.0" and never
    // "00:60.0". Truncating division, as the count-downs have always read:
    // -5,000 ms is minute 0 and second -5.0.
    const long tenths = std::lround(ms / 100.0);
    const long minutes = tenths / 600;
    const double seconds = static_cast<double>(tenths % 600) / 10.0;
    char m[24], s[24];
    std::snprintf(m, sizeof m, "%2ld", minutes);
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
