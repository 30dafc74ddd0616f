// Frame-loop costs: many components with per-frame hooks and self-restarting
// routines, and name/tag lookups as the game does them every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/scene.h"

namespace {

class Worker : public engine::Component {
    HF_COMPONENT(Worker)
public:
    float acc = 0.0f;

    void OnFirstFrame() override { StartRoutine("Loop", Loop()); }
    void OnFrame() override { acc += GetScene().Time().delta; }

    engine::Routine Loop() {
        co_await engine::WaitSeconds(0.05f);
        acc = 0.0f;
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

void BM_1000NameAnd1000TagLookups(benchmark::State& state) {
    engine::Scene scene;
    for (int i = 0; i < 5000; ++i) {
        engine::SceneObject& o = scene.Create("Obj" + std::to_string(i % 100));
        o.SetTag(i % 10 == 0 ? "Enemy" : "Prop");
    }
    scene.Create("GameManager");
    size_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) found += scene.Find("GameManager") != nullptr;
        for (int i = 0; i < 1000; ++i) found += scene.FindAllWithTag("Enemy").size();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_1000NameAnd1000TagLookups)->Unit(benchmark::kMicrosecond);

}  // namespace
