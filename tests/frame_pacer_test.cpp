// The spacing of real-time frames: the display rate while the picture moves,
// half of it for slow changes, long waits (up to the next timer) while still
// or hidden, and the display rate again on input.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/host/frame_pacer.h"

using engine::FramePacer;

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

FramePacer::Frame Drawn(bool drawn) {
    FramePacer::Frame f;
    f.drawn = drawn;
    return f;
}

// Feeds `pattern` (1: the frame changed the picture) repeatedly for `frames`
// frames and returns the wait after the last one.
double After(FramePacer& pacer, const std::vector<int>& pattern, int frames, double untilTimer = kNever) {
    double wait = 0.0;
    for (int i = 0; i < frames; ++i)
        wait = pacer.After(Drawn(pattern[static_cast<size_t>(i) % pattern.size()] != 0), untilTimer);
    return wait;
}

}  // namespace

TEST(FramePacer, TheWaitFollowsHowOftenThePictureChanges) {
    struct Case {
        const char* what;
        std::vector<int> pattern;
        double untilTimer;
        double wait;
    };
    const Case cases[] = {
        {"every frame changes", {1}, kNever, FramePacer::kBusyPeriod},
        {"most frames change", {1, 1, 0}, kNever, FramePacer::kBusyPeriod},
        {"one frame in four changes (a slow drift)", {1, 0, 0, 0}, kNever, FramePacer::kSlowPeriod},
        {"nothing changes, no timer", {0}, kNever, FramePacer::kStillPeriod},
        {"nothing changes, a timer soon", {0}, 0.05, 0.05},
        {"nothing changes, a timer due now", {0}, 0.0, FramePacer::kBusyPeriod},
        {"nothing changes, a timer far off", {0}, 30.0, FramePacer::kStillPeriod},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramePacer pacer;
        EXPECT_DOUBLE_EQ(After(pacer, c.pattern, 120, c.untilTimer), c.wait);
    }
}

TEST(FramePacer, APictureIsStillOnlyAfterItSettled) {
    FramePacer pacer;
    After(pacer, {1}, 30);
    // Frames of 1/60 s without change: still once half a second has passed.
    const int settle = static_cast<int>(FramePacer::kSettleSeconds / FramePacer::kBusyPeriod + 0.5);
    for (int i = 1; i < settle; ++i) {
        EXPECT_LT(pacer.After(Drawn(false), kNever), FramePacer::kStillPeriod) << "frame " << i;
        EXPECT_FALSE(pacer.Still());
    }
    EXPECT_DOUBLE_EQ(pacer.After(Drawn(false), kNever), FramePacer::kStillPeriod);
    EXPECT_TRUE(pacer.Still());
    // One change wakes it, to the slow rate first: one change is no motion yet.
    EXPECT_DOUBLE_EQ(pacer.After(Drawn(true), kNever), FramePacer::kSlowPeriod);
    EXPECT_FALSE(pacer.Still());
    EXPECT_DOUBLE_EQ(After(pacer, {1}, 5), FramePacer::kBusyPeriod);
}

TEST(FramePacer, InputBringsTheDisplayRateBackAtOnce) {
    FramePacer pacer;
    After(pacer, {0}, 100);
    ASSERT_TRUE(pacer.Still());
    FramePacer::Frame tap;
    tap.input = true;
    EXPECT_DOUBLE_EQ(pacer.After(tap, kNever), FramePacer::kBusyPeriod);
    EXPECT_FALSE(pacer.Still());
    // The frames right after it stay at the display rate while the screen reacts.
    EXPECT_DOUBLE_EQ(pacer.After(Drawn(false), kNever), FramePacer::kBusyPeriod);
}

TEST(FramePacer, AHiddenWindowWaitsForTimersEvenWhileTheGameMoves) {
    FramePacer pacer;
    After(pacer, {1}, 30);
    FramePacer::Frame hidden;
    hidden.hidden = true;
    hidden.drawn = false;  // a hidden window draws nothing
    EXPECT_DOUBLE_EQ(pacer.After(hidden, kNever), FramePacer::kStillPeriod);
    EXPECT_DOUBLE_EQ(pacer.After(hidden, 0.08), 0.08);
    EXPECT_TRUE(pacer.Still());
    // Never past the scene's cap on one frame: the game keeps real time.
    EXPECT_LT(FramePacer::kStillPeriod, 1.0 / 3.0);
}

TEST(FramePacer, AnAnimationGetsOneRateNotASeeSawBetweenTwo) {
    // A picture that changes `rate` times a second, looked at when the pacer says.
    struct Case {
        double rate;
        double wait;
    };
    const Case cases[] = {
        {25.0, FramePacer::kBusyPeriod}, {40.0, FramePacer::kBusyPeriod}, {8.0, FramePacer::kSlowPeriod}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        FramePacer pacer;
        double t = 0.0, wait = FramePacer::kBusyPeriod;
        int otherRate = 0;  // frames after the first second paced differently
        for (int i = 0; i < 600; ++i) {
            FramePacer::Frame f;
            f.seconds = wait;
            f.drawn = static_cast<long>((t + wait) * c.rate) != static_cast<long>(t * c.rate);
            t += wait;
            wait = pacer.After(f, kNever);
            otherRate += t > 1.0 && wait != c.wait;
        }
        EXPECT_EQ(otherRate, 0);
    }
}

TEST(FramePacer, OnlyTheUisOwnMotionIsLookedAtHalfAsOftenOnceNobodyTouches) {
    struct Case {
        const char* what;
        bool ambient;
        bool touchedLately;
        double wait;
    };
    const Case cases[] = {
        {"the world moves (a battle)", false, false, FramePacer::kBusyPeriod},
        {"only the UI moves, untouched", true, false, FramePacer::kSlowPeriod},
        {"only the UI moves, just after a tap", true, true, FramePacer::kBusyPeriod},
    };
    for (const Case& c : cases) {
        FramePacer pacer;
        FramePacer::Frame f = Drawn(true);
        f.ambient = c.ambient;
        double wait = 0.0;
        for (int i = 0; i < 120; ++i) wait = pacer.After(f, kNever);
        if (c.touchedLately) {
            FramePacer::Frame tap = f;
            tap.input = true;
            pacer.After(tap, kNever);
            for (int i = 0; i < 10; ++i) wait = pacer.After(f, kNever);
        }
        EXPECT_DOUBLE_EQ(wait, c.wait) << c.what;
        EXPECT_FALSE(pacer.Still()) << c.what;
    }
}
