// The engine's one seeded random source. Every draw is defined bit for bit
// here (PCG32 seeded through SplitMix64, Lemire's bounded integers), never by
// the standard library's distributions, so a seed replays the same run on
// every platform and standard library.
#pragma once

#include <cstdint>

namespace engine {

namespace detail {

// SplitMix64: turns any 64-bit seed, even 0 or 1, into well-mixed words.
struct SplitMix64 {
    uint64_t state;
    uint64_t Next();
};

// PCG32 (XSH RR variant, 64-bit state), as in O'Neill's reference pcg32.
struct Pcg32 {
    uint64_t state = 0;
    uint64_t inc = 1;
    void Seed(uint64_t initState, uint64_t initSeq);
    uint32_t Next();
};

// Maps 32 random bits to [0, 1], both ends included, in 2^24 even steps.
float UnitFloat(uint32_t bits);

// a + (b - a) * u for u in [0, 1], kept within [min(a,b), max(a,b)] and
// rounded the same way on every machine.
float LerpClamped(float a, float b, float u);

}  // namespace detail

class Random {
public:
    explicit Random(uint64_t seed);

    uint64_t Seed() const { return seed_; }
    // Starts the sequence of `seed` over from its beginning.
    void Reseed(uint64_t seed);

    // Uniform a <= n < b; a when b <= a.
    int32_t Range(int32_t a, int32_t b);
    // Uniform between a and b, both included; b < a is fine (like a lerp).
    float Range(float a, float b);
    // Uniform in [0, 1], both included.
    float Value();
    // The next 32 raw bits.
    uint32_t NextU32() { return pcg_.Next(); }

    // A seed from the clocks, for runs without --seed. Calls in quick
    // succession (same clock tick) still get different seeds.
    static uint64_t TimeSeed();

private:
    uint64_t seed_;
    detail::Pcg32 pcg_;
};

}  // namespace engine
