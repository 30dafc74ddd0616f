#include "platform/core/random.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace engine {

namespace detail {

uint64_t SplitMix64::Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void Pcg32::Seed(uint64_t initState, uint64_t initSeq) {
    state = 0;
    inc = (initSeq << 1u) | 1u;
    Next();
    state += initState;
    Next();
}

uint32_t Pcg32::Next() {
    const uint64_t old = state;
    state = old * 6364136223846793005ull + inc;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float UnitFloat(uint32_t bits) {
    // 24 bits fit a float's mantissa exactly, and IEEE division is correctly
    // rounded, so 0 -> 0.0f and 0xFFFFFF -> exactly 1.0f everywhere.
    return static_cast<float>(bits >> 8) / 16777215.0f;
}

float LerpClamped(float a, float b, float u) {
    if (a == b) return a;
    float d = b - a;
    float v;
    if (std::isfinite(d)) {
        // One explicit fma: a compiler may not fuse or split it, so the result
        // is the same with or without hardware FMA.
        v = std::fma(d, u, a);
    } else {
        // b - a overflowed (ranges near +-FLT_MAX): work on halves, which is
        // exact at these magnitudes.
        const float ha = a * 0.5f;
        d = b * 0.5f - ha;
        v = std::fma(d, u, ha) * 2.0f;
    }
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

}  // namespace detail

Random::Random(uint64_t seed) : seed_(seed) {
    Reseed(seed);
}

void Random::Reseed(uint64_t seed) {
    seed_ = seed;
    detail::SplitMix64 mix{seed};
    const uint64_t initState = mix.Next();
    const uint64_t initSeq = mix.Next();
    pcg_.Seed(initState, initSeq);
}

int32_t Random::Range(int32_t a, int32_t b) {
    if (b <= a) return a;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    // Lemire's multiply-and-reject: unbiased with almost always one draw.
    uint64_t m = static_cast<uint64_t>(pcg_.Next()) * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(pcg_.Next()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int32_t>(static_cast<int64_t>(a) + static_cast<int64_t>(m >> 32));
}

float Random::Range(float a, float b) {
    if (a == b) return a;
    return detail::LerpClamped(a, b, Value());
}

float Random::Value() {
    return detail::UnitFloat(pcg_.Next());
}

uint64_t Random::TimeSeed() {
    static std::atomic<uint64_t> calls{0};
    const auto wall = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const auto mono = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // SplitMix64 is a bijection, so distinct inputs give distinct seeds; the
    // call counter keeps two calls within one clock tick apart.
    detail::SplitMix64 mix{wall ^ (mono << 21) ^ (mono >> 43)};
    const uint64_t base = mix.Next();
    return detail::SplitMix64{base + calls.fetch_add(1) * 0x9E3779B97F4A7C15ull}.Next();
}

}  // namespace engine
