// The horde sizes the game's frame and its plain reference are measured at,
// so the two always line up row by row.
#pragma once

#include <benchmark/benchmark.h>

inline void HordeSizes(benchmark::internal::Benchmark* b) {
    for (const int enemies : {500, 1000, 2000, 4000, 8000, 10000, 16000}) b->Arg(enemies);
}
