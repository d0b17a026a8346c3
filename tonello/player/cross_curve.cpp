/*
 * Computes the crossfader's two volumes from the fader share and the curve shape, and draws both
 * curves into a 67 × 67 picture by sampling that formula at 63 points.
 */
#include "tonello/player/cross_curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qb::tonello {

CrossVolumes crossVolumes(double a, double b) {
    const double s = std::sin(a * std::numbers::pi) * b / std::numbers::pi;
    auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
    // Example a 0.5, b 1: s = 1/π ≈ 0.318, so incoming and outgoing are both ≈ 0.818. Results are
    // clamped to 0..1.
    return {unit(a + s), unit(1.0 - (a - s))};
}

void drawCrossCurve(Canvas& canvas, double b) {
    canvas.brush.color = clWhite;
    canvas.brush.style = BrushStyle::Solid;
    canvas.pen.color = clBlack;
    canvas.rectangle(0, 0, 66, 66);
    // Volume 0 maps to y 64 and volume 1 to y 1, inside the frame.
    auto y = [](double v) { return 64 - static_cast<int>(std::lround(v * 63.0)); };
    for (int curve = 0; curve < 2; ++curve) {
        const Color c = curve == 0 ? clRed : clBlue;
        canvas.pen.color = c;
        canvas.moveTo(1, curve == 0 ? 64 : 1);
        int lx = 1, ly = 0;
        for (int i = 1; i <= 63; ++i) {
            const CrossVolumes v = crossVolumes(i / 63.0, b);
            lx = i + 1;
            ly = y(curve == 0 ? v.incoming : v.outgoing);
            canvas.lineTo(lx, ly);
        }
        canvas.setPixel(lx, ly, c);
    }
}

}  // namespace qb::tonello
