#include "platform/frame_pacer.h"

#include <algorithm>
#include <bit>

namespace engine {

double FramePacer::After(const Frame& f, double untilNextTimer) {
    if (f.input) {
        // Input usually changes the picture at once: back to the display rate.
        recent_ = ~uint64_t{0};
        unchanged_ = 0.0;
        still_ = false;
        return kBusyPeriod;
    }
    recent_ = (recent_ << 1) | (f.drawn ? 1u : 0u);
    unchanged_ = f.drawn && !f.hidden ? 0.0 : unchanged_ + f.seconds;
    still_ = f.hidden || unchanged_ + 1e-9 >= kSettleSeconds;  // 30 frames of 1/60 s add up to a hair below 0.5
    if (still_) return std::clamp(untilNextTimer, kBusyPeriod, kStillPeriod);
    // The last 8 frames: a picture changing on most of them moves fast.
    return std::popcount(recent_ & 0xFFu) > 4 ? kBusyPeriod : kSlowPeriod;
}

}  // namespace engine
