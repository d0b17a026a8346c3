#pragma once
// The busy cursor (the hourglass) while long work runs on the user-interface
// thread: a BusyCursor shows it for as long as it lives. They nest: the
// cursor turns busy with the first and normal again when the last one ends.
//
// The view layer shows it (the Qt view through the application's override
// cursor) by setting the one listener of the process; without a listener
// (tests, headless runs) only busy() tells. User-interface thread only.

#include <functional>

namespace qb {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Whether the busy cursor is shown now.
    static bool busy();
    // Called with true when the busy cursor is to be shown and with false
    // when the normal one comes back; an empty function removes it.
    static void setListener(std::function<void(bool)> listener);
};

}  // namespace qb
