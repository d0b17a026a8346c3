/*
 * RangeControl stores min_..max_ and position_. The position starts at min, and every setter keeps
 * it inside the range; TrackBar, ScrollBar and ProgressBar only add default ranges, bounds and
 * their own fields. setRange reports the range change before clamping the position, so a shrinking
 * range then reports the moved position and runs onChange.
 */
#include "platform/controls/ranges.h"

#include <algorithm>

namespace qb {

RangeControl::RangeControl(Control* parent, std::string name, int min, int max)
    : Control(parent, std::move(name)), min_(min), max_(max), position_(min) {}

void RangeControl::setRange(int min, int max) {
    if (max < min) max = min;
    if (min == min_ && max == max_) return;
    min_ = min;
    max_ = max;
    changed(change::Range);
    // Example: 0..100 at position 80, set to 0..50, moves the position to 50 and runs onChange.
    const int p = std::clamp(position_, min_, max_);
    if (p != position_) {
        position_ = p;
        changed(change::State);
        if (onChange) onChange();
    }
}

void RangeControl::setPosition(int p) {
    p = std::clamp(p, min_, max_);
    if (p == position_) return;
    position_ = p;
    changed(change::State);
    if (onChange) onChange();
}

void RangeControl::setOrientation(Orientation o) {
    if (o == orientation_) return;
    orientation_ = o;
    changed(change::Options);
}

TrackBar::TrackBar(Control* parent, std::string name) : RangeControl(parent, std::move(name), 0, 10) {
    setBounds(0, 0, 150, 45);
}

void TrackBar::setSelection(int start, int end) {
    start = std::clamp(start, min(), max());
    // Example: with range 0..10, setSelection(8, 3) gives 8..8, as end is raised to start.
    end = std::clamp(end, start, max());
    if (start == selStart_ && end == selEnd_) return;
    selStart_ = start;
    selEnd_ = end;
    changed(change::State);
}

ScrollBar::ScrollBar(Control* parent, std::string name) : RangeControl(parent, std::move(name), 0, 100) {
    setBounds(0, 0, 121, 17);
}

ProgressBar::ProgressBar(Control* parent, std::string name) : RangeControl(parent, std::move(name), 0, 100) {
    setBounds(0, 0, 150, 17);
}

}  // namespace qb
