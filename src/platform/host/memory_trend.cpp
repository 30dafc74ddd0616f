/*
 * Reduces timed memory samples to one low-water mark per window, then to a single growth figure
 * taken from the slopes between those marks.
 */
#include "platform/host/memory_trend.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

// Takes a copy because sorting would lose the window order; v must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

std::vector<double> MemoryTrend::Floors() const {
    if (samples_.empty()) return {};
    const double from = warmupSeconds_;
    const double span = (samples_.back().seconds - from) / windows_;
    if (!(span > 0.0)) return {};
    std::vector<double> floors(static_cast<size_t>(windows_), std::numeric_limits<double>::infinity());
    for (const Sample& s : samples_) {
        if (s.seconds < from) continue;
        // With a warm-up of 60, a last sample at 660 and 6 windows, span is 100; that last sample
        // would land in window 6, so it is held to 5.
        const auto w = std::min(static_cast<size_t>((s.seconds - from) / span), floors.size() - 1);
        floors[w] = std::min(floors[w], s.mib);
    }
    if (floors[0] == std::numeric_limits<double>::infinity()) return {};
    for (size_t w = 1; w < floors.size(); ++w)
        if (floors[w] == std::numeric_limits<double>::infinity()) floors[w] = floors[w - 1];
    return floors;
}

double MemoryTrend::GrowthPercent() const {
    const std::vector<double> floors = Floors();
    if (floors.size() < 2) return 0.0;
    std::vector<double> slopes;
    for (size_t i = 0; i < floors.size(); ++i)
        for (size_t j = i + 1; j < floors.size(); ++j)
            slopes.push_back((floors[j] - floors[i]) / static_cast<double>(j - i));
    const double level = Median(floors);
    if (level <= 0.0) return 0.0;
    // Floors of 100, 110 and 120 give a slope of 10 over two steps, about 18.2% of 110.
    return Median(slopes) * static_cast<double>(floors.size() - 1) * 100.0 / level;
}

}  // namespace engine
