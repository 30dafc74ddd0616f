// A loop that restarts itself must run for hours in constant memory. This
// runner counts live heap blocks by replacing the global allocation functions,
// so it lives in its own executable.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/scene.h"

namespace {
std::atomic<long> g_live{0};
}

void* operator new(std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) {
        ++g_live;
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p) {
        --g_live;
        std::free(p);
    }
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

class Looper : public engine::Component {
    HF_COMPONENT(Looper)
public:
    long restarts = 0;

    engine::Routine Loop() {
        co_await engine::WaitSeconds(0.0f);
        ++restarts;
        StartRoutine("Loop", Loop());
    }
    engine::Routine EndOfFrameLoop() {
        co_await engine::WaitEndOfFrame();
        StartRoutine("EndOfFrameLoop", EndOfFrameLoop());
    }

protected:
    void OnFirstFrame() override {
        StartRoutine("Loop", Loop());
        StartRoutine("EndOfFrameLoop", EndOfFrameLoop());
    }
};

TEST(RoutineMemory, HundredThousandSelfRestartsKeepTheHeapFlat) {
    engine::Scene scene;
    Looper& looper = scene.Create("Looper").Add<Looper>();
    for (int i = 0; i < 1000; ++i) scene.RunFrame(1.0 / 60.0);  // warm up: pools, interned names
    const long before = g_live.load();
    for (int i = 0; i < 100000; ++i) scene.RunFrame(1.0 / 60.0);
    EXPECT_GE(looper.restarts, 100000);
    EXPECT_EQ(g_live.load(), before);
    EXPECT_EQ(scene.Routines().AliveCount(), 2u);
}

}  // namespace
