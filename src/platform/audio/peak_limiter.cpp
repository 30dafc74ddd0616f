/*
 * Scales 16-bit audio in place, frame by frame, with one gain for all channels so the balance
 * between them holds. The gain carries over between calls, so blocks must be passed in playing
 * order.
 */
#include "platform/audio/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

PeakLimiter::PeakLimiter(float ceiling, double releaseSeconds, int rate, int channels)
    : ceiling_(std::clamp(ceiling, 0.01f, 1.0f)),
      release_(
          static_cast<float>(1.0 - std::exp(-1.0 / (std::max(1e-4, releaseSeconds) * std::max(1, rate))))),
      channels_(static_cast<size_t>(std::max(1, channels))) {}

void PeakLimiter::Process(int16_t* samples, size_t count) {
    for (size_t f = 0; f + channels_ <= count; f += channels_) {
        float loudest = 0.0f;
        for (size_t c = 0; c < channels_; ++c) {
            const int16_t s = samples[f + c];
            clippedIn_ += s == INT16_MAX || s == INT16_MIN;
            loudest = std::max(loudest, std::fabs(static_cast<float>(s)) / 32768.0f);
        }
        // Recovery comes before the ceiling check, so the check has the last word on this frame.
        gain_ += (1.0f - gain_) * release_;
        // With a ceiling of 0.871, a frame peaking at 32767 sets the gain to about 0.871 and
        // leaves at 28540.
        if (loudest * gain_ > ceiling_) gain_ = ceiling_ / loudest;
        lowestGain_ = std::min(lowestGain_, gain_);
        for (size_t c = 0; c < channels_; ++c) {
            // Rounded toward zero, so the ceiling is never passed by rounding.
            const float out = std::trunc(static_cast<float>(samples[f + c]) * gain_);
            samples[f + c] = static_cast<int16_t>(out);
            peakOut_ = std::max(peakOut_, std::fabs(out) / 32768.0f);
        }
        ++frames_;
    }
}

}  // namespace engine
