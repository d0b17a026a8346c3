/*
 * Shrinks the font one point at a time until the measured text fits its room, stopping at
 * kSmallestFontSize.
 */
#include "singalo/core/text_fit.h"

namespace qb::singalo {

int fittingSize(const Font& f, const std::string& text, int room, const TextWidth& width) {
    if (!width) return f.size;
    Font g = f;
    while (g.size > kSmallestFontSize && width(g, text) > room) --g.size;
    return g.size;
}

}  // namespace qb::singalo
