/*
 * Seeds a Mersenne Twister per run and picks a random title index that prefers entries starting
 * with two blanks or "DL".
 */
#include "tonello/library/random_title.h"

#include <chrono>
#include <cstdint>

namespace qb {

std::mt19937 seededRandom() {
    std::random_device device;
    const auto clock = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // The clock's two 32-bit halves vary the seed per run even where random_device yields the same
    // words each time.
    std::seed_seq seeds{device(),
                        device(),
                        device(),
                        device(),
                        static_cast<std::uint32_t>(clock),
                        static_cast<std::uint32_t>(clock >> 32)};
    return std::mt19937(seeds);
}

int pickRandomTitle(int count, const std::function<std::string_view(int)>& item, std::mt19937& random) {
    if (count <= 0) return -1;
    std::uniform_int_distribution<int> any(0, count - 1);
    int k = -1;
    for (int tries = 1; tries <= kRandomPickTries; ++tries) {
        k = any(random);
        const std::string_view s = item(k);
        // A string shorter than two characters gives a shorter view and never matches.
        if (s.substr(0, 2) == "  " || s.substr(0, 2) == "DL") break;
    }
    // If no pick matched, this is the 100th pick.
    return k;
}

}  // namespace qb
