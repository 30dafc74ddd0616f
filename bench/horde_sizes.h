// The horde sizes the game's frame and its plain reference are measured at,
// and the frames they run, so the two always line up row by row.
#pragma once

#include <benchmark/benchmark.h>

// Frames played before measuring (every weapon's loops under way), then
// frames measured: the same window at every size, long enough (ten seconds of
// battle) that the horde's front reaching the weapons, or a wave of kills, is
// a part of it and not all of it.
inline constexpr int kWarmUpFrames = 180;
inline constexpr int kMeasuredFrames = 600;

inline void HordeSizes(benchmark::internal::Benchmark* b) {
    for (const int enemies : {500, 1000, 2000, 4000, 8000, 10000, 16000}) b->Arg(enemies);
}
