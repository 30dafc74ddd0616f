#include "platform/host/frame_pacer.h"

#include <algorithm>

namespace engine {

void FramePacer::Forget(bool drawn) {
    for (Recent& r : recent_) r = {drawn, kBusyPeriod};
}

double FramePacer::After(const Frame& f, double untilNextTimer) {
    if (f.input) {
        // Input usually changes the picture at once: back to the display rate.
        Forget(true);
        unchanged_ = 0.0;
        untouched_ = 0.0;
        still_ = false;
        return kBusyPeriod;
    }
    recent_[next_] = {f.drawn, f.seconds};
    next_ = (next_ + 1) % kWindow;
    unchanged_ = f.drawn && !f.hidden ? 0.0 : unchanged_ + f.seconds;
    untouched_ += f.seconds;
    still_ =
        f.hidden || unchanged_ + 1e-9 >= kSettleSeconds;  // 30 frames of 1/60 s add up to a hair below 0.5
    if (still_) return std::clamp(untilNextTimer, kBusyPeriod, kStillPeriod);
    if (f.ambient && untouched_ + 1e-9 >= kSettleSeconds) return kSlowPeriod;
    int changes = 0;
    double seconds = 0.0;
    for (const Recent& r : recent_) changes += r.drawn, seconds += r.seconds;
    return changes > kFastChanges * seconds ? kBusyPeriod : kSlowPeriod;
}

}  // namespace engine
