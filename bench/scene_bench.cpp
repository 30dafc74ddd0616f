// Frame-loop costs: many components with per-frame hooks and self-restarting
// routines, and name/tag lookups as the game does them every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/scene.h"

namespace {

// Times whole frames and scene lookups separately. In the frame benchmark each of 5,000 objects
// carries a Worker, which sums the frame deltas while a routine zeroes the sum and starts its own
// successor. The lookup benchmarks run no frames: they fill a scene once, outside the timing, then
// repeat one query 1,000 times per iteration, so a reported time covers 1,000 calls.
class Worker : public engine::Component {
    HF_COMPONENT(Worker)
public:
    float acc = 0.0f;

    void OnFirstFrame() override { StartRoutine("Loop", Loop()); }
    void OnFrame() override { acc += GetScene().Time().delta; }

    engine::Routine Loop() {
        co_await engine::WaitSeconds(0.05f);
        acc = 0.0f;
        // Starts a new coroutine instead of looping inside this one, so each pass also pays for
        // creating a routine. At 1/60 s a frame, 0.05 s is about three frames.
        StartRoutine("Loop", Loop());
    }
};

void BM_FrameOf5000Objects(benchmark::State& state) {
    engine::Scene scene;
    for (int i = 0; i < 5000; ++i) scene.Create("Obj" + std::to_string(i)).Add<Worker>();
    scene.RunFrame(1.0 / 60.0);
    for (auto _ : state) scene.RunFrame(1.0 / 60.0);
    state.counters["objects"] = 5000;
}
BENCHMARK(BM_FrameOf5000Objects)->Unit(benchmark::kMicrosecond);

// 5,000 objects under 100 names; one in ten tagged "Enemy" (500 of them).
void FillLookupScene(engine::Scene& scene) {
    for (int i = 0; i < 5000; ++i) {
        // Fifty objects share each name. As 10 divides 100, the tag follows the name: Obj0 and
        // Obj10 are enemies, Obj1 is not.
        engine::SceneObject& o = scene.Create("Obj" + std::to_string(i % 100));
        o.SetTag(i % 10 == 0 ? "Enemy" : "Prop");
    }
    scene.Create("GameManager");
}

void BM_1000NameLookups(benchmark::State& state) {
    engine::Scene scene;
    FillLookupScene(scene);
    size_t found = 0;
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) found += scene.Find("GameManager") != nullptr;
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_1000NameLookups)->Unit(benchmark::kMicrosecond);

void BM_1000TagLookupsOf500Enemies(benchmark::State& state) {
    engine::Scene scene;
    FillLookupScene(scene);
    size_t found = 0;
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) found += scene.FindAllWithTag("Enemy").size();
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_1000TagLookupsOf500Enemies)->Unit(benchmark::kMicrosecond);

void BM_1000SingleTagLookups(benchmark::State& state) {
    engine::Scene scene;
    FillLookupScene(scene);
    size_t found = 0;
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) found += scene.FindWithTag("Enemy") != nullptr;
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_1000SingleTagLookups)->Unit(benchmark::kMicrosecond);

}  // namespace
