/*
 * Pins the generators to exact outputs, then checks what is promised of the values drawn from
 * them: bounds, even spread and replay from a seed. The sequence tests compare draw by draw, so
 * the order and number of calls matter as much as the values. The statistical tests use fixed
 * seeds and give the same result on every run of the same code, so a missed tolerance points to a
 * change and not to bad luck. The float helpers are also tested directly, because random draws
 * would hardly ever land on their exact ends.
 */
#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace {

using engine::Random;
using engine::detail::LerpClamped;
using engine::detail::Pcg32;
using engine::detail::SplitMix64;
using engine::detail::UnitFloat;

// The widest bounds an int32_t allows. Their difference, 4294967295, does not fit an int32_t,
// which is what the extreme cases below exercise.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Published reference outputs of both generators.
TEST(RandomTest, SplitMix64MatchesReference) {
    SplitMix64 mix{1234567};
    const uint64_t expected[] = {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull,
                                 4593380528125082431ull, 16408922859458223821ull};
    for (uint64_t e : expected) EXPECT_EQ(mix.Next(), e);
}

TEST(RandomTest, Pcg32MatchesReference) {
    Pcg32 pcg;
    // The first argument is the starting state, the second selects the stream; both must match the
    // reference for the outputs to agree.
    pcg.Seed(42, 54);
    const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (uint32_t e : expected) EXPECT_EQ(pcg.Next(), e);
}

// Recorded sequences: a seed must replay the same run on every build
// (gcc/libstdc++ here, clang/libc++ for the web). Any change here breaks
// recorded seeds and must be deliberate.
TEST(RandomTest, SeedsReplayRecordedSequences) {
    // The fields are drawn in this order from one Random, each continuing where the last stopped.
    // If a Range call began to use up a different number of raw values, the fields after it would
    // shift too.
    struct Case {
        uint64_t seed;
        std::array<uint32_t, 4> raw;
        std::array<int32_t, 4> range100;
        std::array<uint32_t, 2> valueBits;
        uint32_t rangeMinus5To5Bits;
    };
    const Case cases[] = {
        {0,
         {0x90644221, 0x4618e85f, 0x8f5bd9cd, 0xaf2c0306},
         {96, 63, 13, 68},
         {0x3ed180cf, 0x3e3830ad},
         0xc0382c09},
        {20240601,
         {0xa63c310e, 0xc3d415a1, 0xa91a4fd9, 0xe42ef1be},
         {61, 41, 42, 16},
         {0x3e7989e5, 0x3f007cfb},
         0x401701e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Random r(c.seed);
        for (uint32_t e : c.raw) EXPECT_EQ(r.NextU32(), e);
        for (int32_t e : c.range100) EXPECT_EQ(r.Range(0, 100), e);
        for (uint32_t e : c.valueBits) EXPECT_EQ(std::bit_cast<uint32_t>(r.Value()), e);
        // Bits record the float exactly, with no decimal rounding. 0xc0382c09 is about -2.88 and
        // 0x401701e9 about 2.36, both inside the bounds.
        EXPECT_EQ(std::bit_cast<uint32_t>(r.Range(-5.0f, 5.0f)), c.rangeMinus5To5Bits);
    }
}

TEST(RandomTest, SameSeedSameSequenceAndReseedRestarts) {
    Random a(99);
    Random b(99);
    std::vector<uint32_t> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(a.NextU32());
        ASSERT_EQ(first.back(), b.NextU32());
    }
    // a is 100 draws into its stream here, so the replay below shows that Reseed resets the whole
    // state.
    a.Reseed(99);
    EXPECT_EQ(a.Seed(), 99u);
    for (uint32_t v : first) EXPECT_EQ(a.NextU32(), v);

    a.Reseed(100);
    EXPECT_EQ(a.Seed(), 100u);
    // Unrelated streams agree at a given position about once in 2^32 draws, so even one match in
    // 100 is unlikely; the limit leaves a little slack.
    int same = 0;
    for (uint32_t v : first) same += a.NextU32() == v;
    EXPECT_LT(same, 3);
}

TEST(RandomTest, NeighbouringSeedsGiveUnrelatedStreams) {
    // SplitMix64 seeding: seeds 0..63 must not start alike.
    std::set<uint32_t> firsts;
    // The set drops duplicates, so a size of 64 means that no two seeds share a first value.
    for (uint64_t seed = 0; seed < 64; ++seed) firsts.insert(Random(seed).NextU32());
    EXPECT_EQ(firsts.size(), 64u);
}

TEST(RandomTest, IntRangeStaysInHalfOpenBoundsAndCoversSmallSpans) {
    struct Case {
        int32_t a, b;
    };
    // The upper bound is excluded: {0, 1} can only give 0 and {-1, 0} only -1. The cases at kMin
    // and kMax catch overflow in the span or in adding the offset.
    const Case cases[] = {{0, 1}, {0, 6}, {-3, 3}, {kMin, kMin + 4}, {kMax - 4, kMax}, {kMin, kMax}, {-1, 0}};
    Random r(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        std::set<int32_t> seen;
        for (int i = 0; i < 5000; ++i) {
            const int32_t n = r.Range(c.a, c.b);
            ASSERT_GE(n, c.a);
            ASSERT_LT(n, c.b);
            seen.insert(n);
        }
        const int64_t span = int64_t{c.b} - c.a;
        // 5000 draws are ample to hit each of at most 6 values, but could never cover the span
        // from kMin to kMax.
        if (span <= 8) {
            EXPECT_EQ(static_cast<int64_t>(seen.size()), span);
        }
    }
}

TEST(RandomTest, IntRangeReturnsLowWhenEmptyOrReversed) {
    struct Case {
        int32_t a, b;
    };
    // {0, kMin} needs a signed comparison of the bounds: its difference wraps to 2^31 in 32 bits
    // and would pass for a large valid span.
    const Case cases[] = {{5, 5}, {5, 4}, {0, kMin}, {kMax, kMin}, {kMin, kMin}};
    Random r(3);
    for (const Case& c : cases) EXPECT_EQ(r.Range(c.a, c.b), c.a) << c.a << ".." << c.b;
}

// Span 3 * 2^30: plain modulo would give the lowest third twice the odds, and
// multiply-shift without rejection would hit multiples of 3 twice as often.
TEST(RandomTest, IntRangeIsUnbiasedForAwkwardSpan) {
    Random r(2024);
    const int32_t a = kMin;
    // Worked out in 64 bits because 3 * 2^30 is 3221225472, above kMax, although the sum fits
    // again.
    const auto b = static_cast<int32_t>(int64_t{kMin} + 3 * (int64_t{1} << 30));  // == 2^30
    std::array<int, 3> third{};
    std::array<int, 3> residue{};
    constexpr int kDraws = 300000;
    for (int i = 0; i < kDraws; ++i) {
        const int64_t offset = int64_t{r.Range(a, b)} - a;
        ++third[static_cast<size_t>(offset / (int64_t{1} << 30))];
        ++residue[static_cast<size_t>(offset % 3)];
    }
    for (int k = 0; k < 3; ++k) {
        // Each count should be 100000, give or take 3000, while chance moves it by only about 260.
        // Plain modulo would give about 150000, 75000 and 75000.
        EXPECT_NEAR(third[k], kDraws / 3, kDraws / 100) << "third " << k;
        EXPECT_NEAR(residue[k], kDraws / 3, kDraws / 100) << "residue " << k;
    }
}

TEST(RandomTest, IntRangeIsUniformOverSmallSpan) {
    Random r(11);
    std::array<int, 10> counts{};
    constexpr int kDraws = 100000;
    for (int i = 0; i < kDraws; ++i) ++counts[static_cast<size_t>(r.Range(0, 10))];
    // 10000 expected, 500 allowed; the usual spread is about 95.
    for (int c : counts) EXPECT_NEAR(c, kDraws / 10, kDraws / 200);
}

TEST(RandomTest, UnitFloatCoversBothEndsExactly) {
    EXPECT_EQ(UnitFloat(0), 0.0f);
    EXPECT_EQ(UnitFloat(0xFF), 0.0f);  // the low 8 bits are dropped
    EXPECT_EQ(UnitFloat(0xFFFFFFFF), 1.0f);
    EXPECT_EQ(UnitFloat(0xFFFFFF00), 1.0f);
    // Dropping the low byte leaves 0xFFFFFE, one step below the largest 24-bit value, so this is
    // the first input that must fall short of 1.
    EXPECT_LT(UnitFloat(0xFFFFFEFF), 1.0f);
    EXPECT_GT(UnitFloat(0x100), 0.0f);
    EXPECT_NEAR(UnitFloat(0x80000000), 0.5f, 1e-7f);
    float previous = -1.0f;
    // bits is 64 bits wide so that it can pass 0xFFFFFFFF and end the loop; a 32-bit counter would
    // wrap. Each step is larger than 256, so the kept bits rise every time and the result must be
    // strictly greater.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 0x01000193) {
        const float u = UnitFloat(static_cast<uint32_t>(bits));
        ASSERT_GT(u, previous);
        ASSERT_LE(u, 1.0f);
        previous = u;
    }
}

// Both ends must come out exactly, with the bounds in either order. For -FLT_MAX to FLT_MAX a
// float b - a overflows to infinity, and infinity times a u of 0 is NaN, so the plain formula
// fails there.
TEST(RandomTest, LerpClampedHitsEndsAndStaysInside) {
    struct Case {
        float a, b, u, expected;
    };
    // One case a row.
    // clang-format off
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 1.0f, 1.0f},
        {0.1f, 0.3f, 0.0f, 0.1f},
        {0.1f, 0.3f, 1.0f, 0.3f},
        {0.00411f, 0.0208f, 1.0f, 0.0208f},  // a + (b - a) rounds one step past b: clamped back
        {5.0f, -5.0f, 0.0f, 5.0f},
        {5.0f, -5.0f, 1.0f, -5.0f},
        {5.0f, -5.0f, 0.5f, 0.0f},
        {-FLT_MAX, FLT_MAX, 0.0f, -FLT_MAX},
        {-FLT_MAX, FLT_MAX, 1.0f, FLT_MAX},
        {-FLT_MAX, FLT_MAX, 0.5f, 0.0f},
        {2.5f, 2.5f, 0.7f, 2.5f},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(LerpClamped(c.a, c.b, c.u), c.expected) << c.a << " " << c.b << " " << c.u;
    }
}

TEST(RandomTest, FloatRangeStaysWithinInclusiveBounds) {
    struct Case {
        float a, b;
    };
    const Case cases[] = {{0.0f, 1.0f},    {-2.5f, 2.5f},       {0.00411f, 0.0208f},
                          {10.0f, -10.0f}, {-FLT_MAX, FLT_MAX}, {1e-30f, 2e-30f}};
    Random r(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        const float lo = std::min(c.a, c.b);
        const float hi = std::max(c.a, c.b);
        double sum = 0;
        constexpr int kDraws = 20000;
        for (int i = 0; i < kDraws; ++i) {
            const float v = r.Range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            sum += v / 2.0 - lo / 2.0;  // halves: no overflow for +-FLT_MAX
        }
        // Undoes the halving. For {10, -10} the average half distance from lo is about 5, and 5 *
        // 2 - 10 gives 0, the middle.
        const double mean = sum / kDraws * 2.0 + lo;
        const double mid = lo / 2.0 + hi / 2.0;
        // The tolerance is 1% of the width, so one rule serves both 1e-30 and FLT_MAX: 0.2 for
        // {10, -10}.
        EXPECT_NEAR(mean, mid, (double{hi} - lo) * 0.01);
    }
    EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
}

TEST(RandomTest, ValueStaysInUnitInterval) {
    Random r(17);
    double sum = 0;
    constexpr int kDraws = 50000;
    for (int i = 0; i < kDraws; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        // 1.0 itself is allowed, so a caller that scales Value() to an index has to handle the top
        // end.
        ASSERT_LE(v, 1.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

// Calls this close together may read the same clock tick, so a bare clock reading could repeat;
// 100 distinct seeds are required.
TEST(RandomTest, TimeSeedsDifferEvenBackToBack) {
    std::set<uint64_t> seeds;
    for (int i = 0; i < 100; ++i) seeds.insert(Random::TimeSeed());
    EXPECT_EQ(seeds.size(), 100u);
}

}  // namespace
