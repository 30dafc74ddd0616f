// The output stage: nothing above the ceiling, quiet sound untouched, and a
// gain that comes back after a peak.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/peak_limiter.h"

namespace {

// Interleaves the channels: a frame's value is pushed once per channel, so 44100 stereo frames
// give 88200 samples. An amplitude of 1.0 peaks at 32767, which still fits int16_t; a larger one
// would leave the range of the cast.
std::vector<int16_t> Sine(double amplitude, int frames, int channels = 2) {
    std::vector<int16_t> s;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s.push_back(static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(f * 0.05))));
    return s;
}

TEST(PeakLimiter, NothingPassesTheCeiling) {
    struct Case {
        const char* name;
        double amplitude;
    };
    for (const Case c : {Case{"just over", 0.9}, Case{"loud", 0.99}, Case{"at full scale", 1.0}}) {
        engine::PeakLimiter limiter(0.871f, 0.08, 44100, 2);
        std::vector<int16_t> s = Sine(c.amplitude, 44100);
        // Process is given the number of samples over both channels, not the number of frames.
        limiter.Process(s.data(), s.size());
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // Samples are scaled by 32768 here, so a ceiling of 0.871 allows a peak of at most 28540.
        EXPECT_LE(peak / 32768.0, 0.871) << c.name;
        EXPECT_LE(limiter.PeakOut(), 0.871f) << c.name;
        EXPECT_LT(limiter.LowestGain(), 1.0f) << c.name;
    }
}

TEST(PeakLimiter, QuietSoundPassesUntouched) {
    engine::PeakLimiter limiter(0.871f, 0.08, 44100, 2);
    const std::vector<int16_t> in = Sine(0.5, 4410);
    std::vector<int16_t> out = in;
    limiter.Process(out.data(), out.size());
    // Compared sample for sample: a peak near 16384 lies below the ceiling, so the gain has to
    // stay at exactly 1.
    EXPECT_EQ(out, in);
    EXPECT_EQ(limiter.Gain(), 1.0f);
    EXPECT_EQ(limiter.ClippedIn(), 0u);
}

TEST(PeakLimiter, TheGainComesBackAfterAPeakAndCountsWhatCameInClipped) {
    engine::PeakLimiter limiter(0.871f, 0.08, 44100, 2);
    std::vector<int16_t> burst(200, INT16_MAX);
    limiter.Process(burst.data(), burst.size());
    // ClippedIn counts samples, so the 100 stereo frames of the burst give 200; Frames below
    // counts them as 100.
    EXPECT_EQ(limiter.ClippedIn(), 200u);
    EXPECT_NEAR(limiter.Gain(), 0.871f, 0.01f);
    std::vector<int16_t> quiet = Sine(0.3, 44100);  // a second later
    limiter.Process(quiet.data(), quiet.size());
    EXPECT_GT(limiter.Gain(), 0.999f);
    EXPECT_EQ(limiter.Frames(), 100u + 44100u);
}

}  // namespace
