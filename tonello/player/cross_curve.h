#pragma once
// The crossfader's two volume curves: for a fader share a (0 at the top, 1 at
// the bottom) and a shape b (−1..1, 0 linear, above 0 bowed upwards), the new
// title plays at a + s and the old one at 1 − (a − s), s = sin(aπ) × b / π.

#include "platform/controls/image.h"

namespace qb::tonello {

struct CrossVolumes {
    float incoming;  // the deck started last
    float outgoing;  // the deck before it
};

CrossVolumes crossVolumes(double a, double b);

// The volumes of the crossfader at position p (0..127, 127 at the top) with
// the shape bar at position x (1..127, 64 linear).
inline CrossVolumes faderVolumes(int p, int x) { return crossVolumes((127 - p) / 127.0, (x - 64) / 63.0); }

// The 67 × 67 picture of the curves: white in a black frame, the new title's
// curve red from the bottom left, the old one's blue from the top left.
void drawCrossCurve(Canvas& canvas, double b);

}  // namespace qb::tonello
