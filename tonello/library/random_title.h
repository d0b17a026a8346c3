#pragma once
// The random title of "Zufall": which entry of the title list is added to an
// empty playlist, and the generator that picks it.

#include <functional>
#include <random>
#include <string_view>

namespace qb {

// A generator seeded anew for every run (from the system's entropy source and
// the clock), so that the random titles of one evening never repeat the order
// of the last.
std::mt19937 seededRandom();

inline constexpr int kRandomPickTries = 100;

// Picks uniformly among `count` entries, up to 100 times: an entry whose first
// two characters are blanks (not played within the last 0.9 day) or "DL" (a
// download title) is taken at once; the 100th pick is taken whatever it is.
// -1 when there is no entry.
int pickRandomTitle(int count, const std::function<std::string_view(int)>& item, std::mt19937& random);

}  // namespace qb
