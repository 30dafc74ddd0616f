// The yardstick for BM_ArsenalFrame: the same kind of frame written as plain
// C++ with no engine at all. Structure-of-arrays, one uniform grid rebuilt
// every frame by counting sort, and nothing allocated once it runs:
//   - N enemies walk straight at the soldier at 1.5 units a second and push
//     apart from the neighbours they overlap (separation);
//   - 300 projectiles fly straight; each one is hit-tested against the
//     enemies in the cells it covers; a hit kills the first enemy it finds,
//     drops a pickup there and sends the projectile off again;
//   - pickups within 3 units are drawn to the soldier and collected on arrival;
//   - enemies that reach him or die are put back in the ring 6 to 20 units
//     round him, as the horde drill keeps the map full.
// The game's frame divided by this one is the price of the engine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "horde_sizes.h"
#include "platform/core/random.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kEnemySpeed = 1.5f;
constexpr float kEnemyRadius = 0.36f;
constexpr float kShotRadius = 0.22f;
constexpr float kShotSpeed = 9.0f;
constexpr float kShotRange = 14.0f;
constexpr float kPickupReach = 3.0f;
constexpr float kPickupSpeed = 8.0f;
constexpr float kCell = 1.0f;  // about two enemies across
constexpr int kProjectiles = 300;

class PlainHorde {
public:
    PlainHorde(size_t enemies, uint64_t seed) : random_(seed) {
        ex_.resize(enemies);
        ey_.resize(enemies);
        for (size_t i = 0; i < enemies; ++i) Respawn(i);
        sx_.resize(kProjectiles);
        sy_.resize(kProjectiles);
        svx_.resize(kProjectiles);
        svy_.resize(kProjectiles);
        for (int i = 0; i < kProjectiles; ++i) Launch(static_cast<size_t>(i));
        px_.reserve(enemies);
        py_.reserve(enemies);
        pushX_.resize(enemies);
        pushY_.resize(enemies);
    }

    void Frame() {
        BuildGrid();
        MoveEnemies();
        MoveShots();
        MovePickups();
    }

    long Kills() const { return kills_; }
    // Candidate pairs looked at through the grid, so far.
    long Pairs() const { return pairs_; }
    size_t Objects() const { return ex_.size() + sx_.size() + px_.size(); }

private:
    void Respawn(size_t i) {
        const float angle = random_.Range(0.0f, 6.2831853f);
        const float distance = random_.Range(6.0f, 20.0f);
        ex_[i] = std::cos(angle) * distance;
        ey_[i] = std::sin(angle) * distance;
    }
    void Launch(size_t i) {
        const float angle = random_.Range(0.0f, 6.2831853f);
        sx_[i] = 0.0f;
        sy_[i] = 0.0f;
        svx_[i] = std::cos(angle) * kShotSpeed;
        svy_[i] = std::sin(angle) * kShotSpeed;
    }

    // The grid covers the ring and a margin; points outside clamp to its edge.
    static constexpr int kSide = 48;
    static constexpr float kOrigin = -kSide * kCell / 2;
    static int CellOf(float x, float y) {
        const int cx = std::clamp(static_cast<int>((x - kOrigin) / kCell), 0, kSide - 1);
        const int cy = std::clamp(static_cast<int>((y - kOrigin) / kCell), 0, kSide - 1);
        return cy * kSide + cx;
    }

    // Counting sort of the enemies by cell: start_[c]..start_[c + 1] in order_.
    void BuildGrid() {
        const size_t n = ex_.size();
        start_.assign(kSide * kSide + 1, 0);
        cellOf_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            cellOf_[i] = CellOf(ex_[i], ey_[i]);
            ++start_[static_cast<size_t>(cellOf_[i]) + 1];
        }
        for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        fill_.assign(start_.begin(), start_.end() - 1);
        order_.resize(n);
        for (size_t i = 0; i < n; ++i)
            order_[fill_[static_cast<size_t>(cellOf_[i])]++] = static_cast<uint32_t>(i);
    }

    template <class Visit>
    void ForNear(float x, float y, float reach, Visit visit) {
        const int x0 = std::clamp(static_cast<int>((x - reach - kOrigin) / kCell), 0, kSide - 1);
        const int x1 = std::clamp(static_cast<int>((x + reach - kOrigin) / kCell), 0, kSide - 1);
        const int y0 = std::clamp(static_cast<int>((y - reach - kOrigin) / kCell), 0, kSide - 1);
        const int y1 = std::clamp(static_cast<int>((y + reach - kOrigin) / kCell), 0, kSide - 1);
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx) {
                const size_t c = static_cast<size_t>(cy * kSide + cx);
                for (uint32_t k = start_[c]; k < start_[c + 1]; ++k) {
                    ++pairs_;
                    if (!visit(order_[k])) return;
                }
            }
    }

    void MoveEnemies() {
        const size_t n = ex_.size();
        const float step = kEnemySpeed * kDt;
        const float apart = 2 * kEnemyRadius;
        for (size_t i = 0; i < n; ++i) {
            float push[2] = {0.0f, 0.0f};
            ForNear(ex_[i], ey_[i], apart, [&](uint32_t j) {
                const float dx = ex_[i] - ex_[j], dy = ey_[i] - ey_[j];
                const float d2 = dx * dx + dy * dy;
                if (j != i && d2 < apart * apart && d2 > 1e-12f) {
                    const float d = std::sqrt(d2);
                    push[0] += dx / d * (apart - d) * 0.5f;
                    push[1] += dy / d * (apart - d) * 0.5f;
                }
                return true;
            });
            pushX_[i] = push[0];
            pushY_[i] = push[1];
        }
        for (size_t i = 0; i < n; ++i) {
            const float d = std::sqrt(ex_[i] * ex_[i] + ey_[i] * ey_[i]);
            if (d < 1.2f) {  // reached the soldier: bitten, and back in the ring
                Respawn(i);
                continue;
            }
            ex_[i] += -ex_[i] / d * step + pushX_[i] * 0.1f;
            ey_[i] += -ey_[i] / d * step + pushY_[i] * 0.1f;
        }
    }

    void MoveShots() {
        const float reach = kShotRadius + kEnemyRadius;
        for (size_t s = 0; s < static_cast<size_t>(kProjectiles); ++s) {
            sx_[s] += svx_[s] * kDt;
            sy_[s] += svy_[s] * kDt;
            if (sx_[s] * sx_[s] + sy_[s] * sy_[s] > kShotRange * kShotRange) {
                Launch(s);
                continue;
            }
            long hit = -1;
            ForNear(sx_[s], sy_[s], reach, [&](uint32_t j) {
                const float dx = sx_[s] - ex_[j], dy = sy_[s] - ey_[j];
                if (dx * dx + dy * dy >= reach * reach) return true;
                hit = j;
                return false;
            });
            if (hit < 0) continue;
            const auto e = static_cast<size_t>(hit);
            px_.push_back(ex_[e]);
            py_.push_back(ey_[e]);
            Respawn(e);
            Launch(s);
            ++kills_;
        }
    }

    void MovePickups() {
        const float step = kPickupSpeed * kDt;
        for (size_t p = 0; p < px_.size();) {
            const float d = std::sqrt(px_[p] * px_[p] + py_[p] * py_[p]);
            if (d < kPickupReach) {
                if (d <= step) {  // collected: the last one takes its place
                    px_[p] = px_.back();
                    py_[p] = py_.back();
                    px_.pop_back();
                    py_.pop_back();
                    continue;
                }
                px_[p] -= px_[p] / d * step;
                py_[p] -= py_[p] / d * step;
            }
            ++p;
        }
        // Pickups nobody comes for are left where they fell, as in the game,
        // but no more of them than enemies: the game's diamonds merge and fade.
        if (px_.size() > ex_.size()) {
            px_.erase(px_.begin(), px_.begin() + static_cast<long>(px_.size() - ex_.size()));
            py_.erase(py_.begin(), py_.begin() + static_cast<long>(py_.size() - ex_.size()));
        }
    }

    engine::Random random_;
    std::vector<float> ex_, ey_, pushX_, pushY_;
    std::vector<float> sx_, sy_, svx_, svy_;
    std::vector<float> px_, py_;
    std::vector<int> cellOf_;
    std::vector<uint32_t> start_, fill_, order_;
    long kills_ = 0;
    long pairs_ = 0;
};

void BM_ReferenceFrame(benchmark::State& state) {
    PlainHorde horde(static_cast<size_t>(state.range(0)), 42);
    for (int i = 0; i < kWarmUpFrames; ++i) horde.Frame();  // as the game's warm-up
    const long killsBefore = horde.Kills();
    const long pairsBefore = horde.Pairs();
    for (auto _ : state) horde.Frame();
    // The same counters as BM_ArsenalFrame, so both print side by side.
    const auto frames = static_cast<double>(state.iterations());
    state.counters["enemies"] = static_cast<double>(state.range(0));
    state.counters["objects"] = static_cast<double>(horde.Objects());
    state.counters["contacts"] =
        static_cast<double>(horde.Pairs() - pairsBefore) / frames;  // candidate pairs
    state.counters["kills/frame"] = static_cast<double>(horde.Kills() - killsBefore) / frames;
}
BENCHMARK(BM_ReferenceFrame)->Apply(HordeSizes)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);

}  // namespace
