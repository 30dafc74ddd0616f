// The last stage of the mix: a peak limiter on 16-bit interleaved samples.
// The gain drops at once so the loudest sample of a frame stays at the
// ceiling, and recovers smoothly afterwards; below the ceiling it is 1 and
// the samples pass untouched. Pure arithmetic: tested without a device.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class PeakLimiter {
public:
    /// `ceiling`: a fraction of full scale; `releaseSeconds`: how long the gain takes to recover.
    PeakLimiter(float ceiling, double releaseSeconds, int rate, int channels);

    /// Limits `count` samples in place (whole frames of `channels` samples).
    void Process(int16_t* samples, size_t count);

    float Ceiling() const { return ceiling_; }
    float Gain() const { return gain_; }
    uint64_t Frames() const { return frames_; }
    /// Samples that came in at full scale: cut by the mixer before this stage.
    uint64_t ClippedIn() const { return clippedIn_; }
    /// The largest sample that went out, a fraction of full scale.
    float PeakOut() const { return peakOut_; }
    float LowestGain() const { return lowestGain_; }

private:
    float ceiling_;
    float release_;  // share of the distance to 1 the gain recovers per frame
    size_t channels_;
    float gain_ = 1.0f;
    uint64_t frames_ = 0;
    uint64_t clippedIn_ = 0;
    float peakOut_ = 0.0f;
    float lowestGain_ = 1.0f;
};

}  // namespace engine
