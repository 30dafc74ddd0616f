// Tells a leak from the swing of a busy game. A battle full of enemies
// takes memory and gives it back; a leak takes it for good, so it raises
// the floor, the memory of the calm moments in between. The trend runs
// through the low-water marks of a few equal windows after a warm-up, and
// is the median of the slopes between every two windows (Theil-Sen): one
// window that never saw a calm moment cannot make a trend on its own.
#pragma once

#include <vector>

namespace engine {

class MemoryTrend {
public:
    // Samples before `warmupSeconds` are left out (caches and pools fill
    // up); the rest of the run is cut into `windows` windows.
    explicit MemoryTrend(double warmupSeconds = 0.0, int windows = 6)
        : warmupSeconds_(warmupSeconds), windows_(windows < 2 ? 2 : windows) {}

    void Add(double seconds, double mib) { samples_.push_back({seconds, mib}); }

    // The low-water mark of each window after the warm-up, in MiB; a window
    // without samples repeats the one before (empty: no samples after the warm-up).
    std::vector<double> Floors() const;
    // The floors' growth from the first window to the last, along the trend,
    // in percent of their median; 0 without floors.
    double GrowthPercent() const;

private:
    struct Sample {
        double seconds;
        double mib;
    };
    double warmupSeconds_;
    int windows_;
    std::vector<Sample> samples_;  // in time order
};

}  // namespace engine
