// Cost of the end-of-frame store Commit, on a real file: ten keys written
// every frame, once with values that change and once with values that do not
// (which must cost next to nothing, as most frames change nothing).
#include "platform/store/prefs.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class TempStore {
public:
    explicit TempStore(const char* tag)
        : dir_("hf_store_bench_" + std::string(tag)), prefs_(engine::Prefs::Open(dir_ / "prefs.db")) {}
    engine::Prefs& prefs() { return *prefs_; }

private:
    test::ScratchDir dir_;  // outlives the store, which closes first
    std::unique_ptr<engine::Prefs> prefs_;
};

constexpr int kKeys = 10;

std::array<std::string, kKeys> Keys() {
    std::array<std::string, kKeys> keys;
    for (int k = 0; k < kKeys; ++k) keys[k] = "stats.key" + std::to_string(k);
    return keys;
}

// Six ints, three floats and a string: roughly what a frame's stats look like.
void WriteFrame(engine::Prefs& p, const std::array<std::string, kKeys>& keys, int32_t frame) {
    for (int k = 0; k < 6; ++k) p.SetInt(keys[k], frame + k);
    for (int k = 6; k < 9; ++k)
        p.SetFloat(keys[k], static_cast<float>(frame) * 0.25f + static_cast<float>(k));
    p.SetString(keys[9], "wave " + std::to_string(frame));
}

void BM_StoreCommitChangedValues(benchmark::State& state) {
    TempStore store("changed");
    if (store.prefs().InMemory()) {
        state.SkipWithError("store fell back to memory");
        return;
    }
    const auto keys = Keys();
    int32_t frame = 0;
    for (auto _ : state) {
        WriteFrame(store.prefs(), keys, ++frame);
        store.prefs().Commit();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rows/frame"] =
        static_cast<double>(store.prefs().RowsWritten()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StoreCommitChangedValues);

void BM_StoreCommitUnchangedValues(benchmark::State& state) {
    TempStore store("unchanged");
    if (store.prefs().InMemory()) {
        state.SkipWithError("store fell back to memory");
        return;
    }
    const auto keys = Keys();
    WriteFrame(store.prefs(), keys, 1);
    store.prefs().Commit();
    const uint64_t rowsBefore = store.prefs().RowsWritten();
    for (auto _ : state) {
        WriteFrame(store.prefs(), keys, 1);
        store.prefs().Commit();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rows/frame"] = static_cast<double>(store.prefs().RowsWritten() - rowsBefore) /
                                   static_cast<double>(state.iterations());
}
BENCHMARK(BM_StoreCommitUnchangedValues);

}  // namespace
