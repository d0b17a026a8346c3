#pragma once
// A form's view for tests that notes which controls the form asked to bring
// to the front, and shows nothing.

#include <string>
#include <vector>

#include "platform/controls/control.h"

namespace qb::testing {

class FrontRequests final : public ViewListener {
public:
    void controlChanged(Control&, unsigned) override {}
    void controlRemoved(Control&) override {}
    void menuChanged(MenuItem&) override {}
    void menuRemoved(MenuItem&) override {}
    void request(Control& c, ViewRequest r) override {
        if (r == ViewRequest::BringToFront) fronted.push_back(c.name());
    }
    void popup(PopupMenu&, Control*, int, int) override {}
    std::vector<std::string> fronted;  // the controls' names, in order
};

}  // namespace qb::testing
