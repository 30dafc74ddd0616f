// How long the real-time loop may wait before its next frame. A picture that
// changes often keeps the display rate; one that changes fewer than
// kFastChanges times a second (a slow drift, a pattern creeping by a pixel
// now and then) is looked at half as often, where it looks the same; one that
// has not changed for a while (a static menu, a paused battle) or a hidden
// window waits for input or for the next timed routine, whichever is first,
// but never longer than kStillPeriod, so work done in per-frame hooks shows
// soon enough. Input brings the display rate back at once.
//
// A picture whose world is still and whose changes are only the UI's own
// animations (a menu's drifting backdrop, falling diamonds) is ambient: once
// nobody has touched the game for kSettleSeconds it is looked at half as
// often too, however much of it moves. The world's motion (a battle) keeps
// the display rate.
//
// Only the spacing of frames changes: each frame still advances the game by
// the real time that passed, so the rules keep their timing.
#pragma once

#include <cstdint>

namespace engine {

class FramePacer {
public:
    static constexpr double kBusyPeriod = 1.0 / 60.0;
    static constexpr double kSlowPeriod = 1.0 / 30.0;
    // Below the scene's cap on one frame's time (1/3 s): sleeping never
    // slows the game down.
    static constexpr double kStillPeriod = 0.2;
    // A picture unchanged for this long counts as still.
    static constexpr double kSettleSeconds = 0.5;
    // Changes a second, over the last kWindow frames, above which a picture
    // moves fast. Counted in time, not in frames, so the rate it picks does
    // not change what it sees (no see-saw between the two rates).
    static constexpr double kFastChanges = 20.0;
    static constexpr int kWindow = 8;

    struct Frame {
        bool drawn = false;            // the picture changed and was presented
        bool input = false;            // events came in for this frame
        bool hidden = false;           // the window is hidden or minimised: nothing is seen
        bool ambient = false;          // the world did not change: only the UI moved
        double seconds = kBusyPeriod;  // real time this frame took (its delta)
    };

    // After a frame: the seconds to wait before the next one, given the real
    // seconds until the next timed routine is due (infinity: none).
    double After(const Frame& frame, double untilNextTimer);

    bool Still() const { return still_; }

private:
    void Forget(bool drawn);

    struct Recent {
        bool drawn = true;
        double seconds = kBusyPeriod;
    };
    Recent recent_[kWindow];  // the last frames, a ring
    int next_ = 0;
    double unchanged_ = 0.0;  // seconds since the picture last changed
    double untouched_ = 0.0;  // seconds since the last input
    bool still_ = false;
};

}  // namespace engine
