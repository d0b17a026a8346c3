#include "platform/controls/busy_cursor.h"

#include <cassert>

namespace qb {

namespace {
// User-interface thread only.
int depth = 0;
std::function<void(bool)>& listener() {
    static std::function<void(bool)> f;
    return f;
}
}  // namespace

BusyCursor::BusyCursor() {
    if (depth++ == 0 && listener()) listener()(true);
}

BusyCursor::~BusyCursor() {
    assert(depth > 0);
    if (--depth == 0 && listener()) listener()(false);
}

bool BusyCursor::busy() { return depth > 0; }

void BusyCursor::setListener(std::function<void(bool)> f) {
    // A listener that comes while the cursor is busy shows it at once, one
    // that goes while it is busy takes it away first.
    if (listener() && depth > 0) listener()(false);
    listener() = std::move(f);
    if (listener() && depth > 0) listener()(true);
}

}  // namespace qb
