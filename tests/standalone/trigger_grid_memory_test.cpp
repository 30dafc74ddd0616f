// The trigger grid is rebuilt every physics step: once it has seen a crowd,
// rebuilding it for a crowd no bigger, and querying it, must not touch the
// heap. This runner counts allocations by replacing the global allocation
// functions, so it lives in its own executable.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/random.h"
#include "platform/physics/trigger_grid.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) {
        ++g_allocations;
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// A horde's worth of boxes drifting about, and a few wide ones.
void Drift(std::vector<b2AABB>& boxes, engine::Random& random) {
    for (size_t i = 0; i < boxes.size(); ++i) {
        const float w = i % 100 == 0 ? 30.0f : 0.6f;
        const b2Vec2 at{random.Range(-20.0f, 20.0f), random.Range(-20.0f, 20.0f)};
        boxes[i].lowerBound = at;
        boxes[i].upperBound = at + b2Vec2(w, 0.6f);
    }
}

TEST(TriggerGridMemory, RebuildingAndQueryingEveryStepAllocatesNothingOnceWarm) {
    engine::Random random(3);
    engine::TriggerGrid grid;
    std::vector<b2AABB> boxes(3000);
    long found = 0;
    auto step = [&] {
        Drift(boxes, random);
        grid.Build(boxes);
        for (size_t q = 0; q < 300; ++q) grid.Query(boxes[q * 10], [&](uint32_t) { ++found; });
    };
    for (int i = 0; i < 20; ++i) step();  // warm up: the buffers reach their size
    const long before = g_allocations.load();
    for (int i = 0; i < 500; ++i) step();
    EXPECT_EQ(g_allocations.load(), before);
    EXPECT_GT(found, 0);
}

}  // namespace
