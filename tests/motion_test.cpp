/*
 * Checks the shared movement and random draw helpers, mostly through tables of cases. A mover
 * calls StepTowards once a frame and asks HasArrived whether to stop, so the tests cover each
 * alone and then both together, down to landing on the target bit for bit. Aim angles are checked
 * in degrees by quadrant. The draws are checked for staying within their bounds, reaching both
 * ends and repeating for a given seed; each test seeds its own generator, so results don't depend
 * on test order.
 */
#include "shared/motion.h"
#include "shared/draws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct StepCase {
    const char* name;
    Vec3 current, target;
    float maxStep;
    Vec3 expected;
    bool exact;  // expected bit for bit (landing on the target, or staying put)
};

const StepCase kStepCases[] = {
    {"zero distance", {2, 3, 0}, {2, 3, 0}, 1.0f, {2, 3, 0}, true},
    {"zero distance, negative step", {2, 3, 0}, {2, 3, 0}, -1.0f, {2, 3, 0}, true},
    {"zero distance, zero step", {2, 3, 0}, {2, 3, 0}, 0.0f, {2, 3, 0}, true},
    {"exactly maxStep away", {0, 0, 0}, {3, 4, 0}, 5.0f, {3, 4, 0}, true},
    {"within reach", {1, 1, 0}, {1.5f, 1, 0}, 2.0f, {1.5f, 1, 0}, true},
    {"just beyond reach",
     {0, 0, 0},
     {3, 4, 0},
     std::nextafter(5.0f, 0.0f),
     {3 * std::nextafter(5.0f, 0.0f) / 5, 4 * std::nextafter(5.0f, 0.0f) / 5, 0},
     false},
    {"partial step", {0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2.0f, 0}, false},
    {"partial step from elsewhere", {-1, 2, 0}, {-1, -8, 0}, 3.0f, {-1, -1, 0}, false},
    {"zero step stays", {0, 0, 0}, {3, 4, 0}, 0.0f, {0, 0, 0}, true},
    {"negative step moves away", {0, 0, 0}, {3, 4, 0}, -2.0f, {-1.2f, -1.6f, 0}, false},
    {"negative step within reach still moves away",
     {0, 0, 0},
     {0.3f, 0.4f, 0},
     -1.0f,
     {-0.6f, -0.8f, 0},
     false},
    {"along z", {0, 0, 0}, {0, 0, 2}, 1.0f, {0, 0, 1}, false},
    {"z counts towards reach", {0, 0, 0}, {0, 3, 4}, 4.9f, {0, 3 * 4.9f / 5, 4 * 4.9f / 5}, false},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StepCase. Failures then print the case's name instead of its raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class StepTowardsTest : public testing::TestWithParam<StepCase> {};

TEST_P(StepTowardsTest, Moves) {
    const StepCase& c = GetParam();
    const Vec3 got = game::StepTowards(c.current, c.target, c.maxStep);
    if (c.exact) {
        EXPECT_EQ(got, c.expected);
    } else {
        // Needed beside the tolerances: just beyond reach, the expected point is within 1e-5 of
        // the target, so a wrong landing on the target would pass the three checks below.
        EXPECT_NE(got, c.target);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(got.z, c.expected.z, 1e-5f);
    }
    // On the plane the Vec2 overload must agree bit for bit.
    if (c.current.z == 0 && c.target.z == 0) {
        EXPECT_EQ(game::StepTowards(c.current.xy(), c.target.xy(), c.maxStep), got.xy());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StepTowardsTest, testing::ValuesIn(kStepCases),
                         [](const testing::TestParamInfo<StepCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants each one unique. "zero distance, zero step" becomes
                             // "zero_distance__zero_step", so two cases must not differ in
                             // punctuation alone.
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // The cast matters because isalnum is undefined for negative
                                 // values, which a plain char can hold.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST(StepTowardsTest, RepeatedStepsLandExactlyOnTarget) {
    Vec3 p{0, 0, 0};
    const Vec3 target{10.3f, -7.1f, 0};
    int steps = 0;
    // Exact comparison on purpose: the last step has to return the target itself, not a point
    // close to it. The cap of 100 ends the loop if that never happens.
    while (p != target && steps < 100) {
        p = game::StepTowards(p, target, 0.5f);
        ++steps;
    }
    EXPECT_EQ(p, target);
    EXPECT_EQ(steps, 26);  // distance 12.51 / 0.5 = 25.02, rounded up
    EXPECT_TRUE(game::HasArrived(p, target));
}

TEST(HasArrivedTest, ThresholdIsTheSquareOfOneHundredThousandth) {
    EXPECT_EQ(game::kArrivalSqrDistance, 1e-5f * 1e-5f);
    struct Case {
        Vec3 position, target;
        bool arrived;
    };
    // The largest float below the threshold. Paired with 1e-5 itself, it shows that the comparison
    // is strict.
    const float below = std::nextafter(1e-5f, 0.0f);
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, true},          {{5, 5, 0}, {5, 5, 0}, true},
        {{0, 0, 0}, {1e-5f, 0, 0}, false},  // exactly on the threshold: not yet
        {{0, 0, 0}, {below, 0, 0}, true},      {{0, 0, 0}, {0, -below, 0}, true},
        {{0, 0, 0}, {7e-6f, 7e-6f, 0}, true},   // 9.8e-11
        {{0, 0, 0}, {8e-6f, 8e-6f, 0}, false},  // 1.28e-10
        {{0, 0, 0}, {0, 0, 1e-5f}, false},     {{0, 0, 0}, {0, 0, below}, true},
        {{0, 0, 0}, {0, 0, 0.5f}, false},      {{3, 4, 0}, {3, 4, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::HasArrived(c.position, c.target), c.arrived)
            << c.target.x - c.position.x << " " << c.target.y - c.position.y << " "
            << c.target.z - c.position.z;
    }
}

TEST(HasArrivedTest, TargetOffThePlaneIsNeverReachedByAPlanarMover) {
    // The height gap of 0.25 never closes; its square, 0.0625, is far above the threshold of about
    // 1e-10. In x and y the mover still ends exactly on the target.
    const Vec3 target{4, -2, 0.25f};
    Vec3 p{0, 0, 0};
    for (int i = 0; i < 200; ++i) {
        p = game::StepTowards(p.xy(), target.xy(), 0.5f);  // moves in the plane: z stays 0
        ASSERT_FALSE(game::HasArrived(p, target)) << "step " << i;
    }
    EXPECT_EQ(p, Vec3(4, -2, 0));
}

TEST(AimAngleTest, QuadrantsAxesAndSamePoint) {
    struct Case {
        Vec3 from, to;
        float degrees;
    };
    // Angles run counterclockwise from the positive x axis, and straight left is 180, not -180. In
    // the 30 degree case the offset is (sqrt 3, 1), whose slope is the tangent of 30 degrees.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 0.0f},      {{0, 0, 0}, {0, 1, 0}, 90.0f},
        {{0, 0, 0}, {-1, 0, 0}, 180.0f},   {{0, 0, 0}, {0, -1, 0}, -90.0f},
        {{0, 0, 0}, {1, 1, 0}, 45.0f},     {{0, 0, 0}, {-1, 1, 0}, 135.0f},
        {{0, 0, 0}, {-1, -1, 0}, -135.0f}, {{0, 0, 0}, {1, -1, 0}, -45.0f},
        {{2, 3, 0}, {2, 3, 0}, 0.0f},      {{2, 3, 0}, {2 + std::sqrt(3.0f), 4, 0}, 30.0f},
        {{5, 5, 9}, {6, 5, -9}, 0.0f},  // z is ignored
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(game::AimAngleDegrees(c.from, c.to), c.degrees, 1e-4f)
            << "(" << c.from.x << "," << c.from.y << ") -> (" << c.to.x << "," << c.to.y << ")";
    }
    EXPECT_EQ(game::AimAngleDegrees({1, 1, 0}, {1, 1, 0}), 0.0f);
}

TEST(DrawInclusiveTest, IntDrawsStayInsideAndHitBothEnds) {
    struct Case {
        int32_t lo, hi;
    };
    // The ranges ending at kMax matter most: there the exclusive upper bound, hi + 1, doesn't fit
    // in an int32_t.
    const Case cases[] = {{1, 6},           {-3, 3},          {5, 5},       {0, 1},
                          {kMax - 2, kMax}, {kMin, kMin + 2}, {kMax, kMax}, {kMin, kMin}};
    engine::Random r(42);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        std::set<int32_t> seen;
        // The widest range here has seven values, so 2000 draws are ample to see each of them, and
        // the fixed seed makes the outcome the same on every run.
        for (int i = 0; i < 2000; ++i) {
            const int32_t n = game::DrawInclusive(r, c.lo, c.hi);
            ASSERT_GE(n, c.lo);
            ASSERT_LE(n, c.hi);
            seen.insert(n);
        }
        // Counted in 64 bits; -3 to 3 gives 3 + 3 + 1 = 7 distinct values.
        EXPECT_EQ(static_cast<int64_t>(seen.size()), int64_t{c.hi} - c.lo + 1);
        EXPECT_TRUE(seen.count(c.lo));
        EXPECT_TRUE(seen.count(c.hi));
    }
}

TEST(DrawInclusiveTest, IntDrawIsTheEnginesHalfOpenDrawPlusOne) {
    engine::Random a(9);
    engine::Random b(9);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(game::DrawInclusive(a, -10, 10), b.Range(-10, 11));
}

// Reversed integer bounds are not swapped: 7 and 3 give 7, the first argument. The float draw
// differs, since its test takes 5 and -5 as the range from -5 to 5.
TEST(DrawInclusiveTest, IntReversedBoundsGiveLow) {
    engine::Random r(1);
    EXPECT_EQ(game::DrawInclusive(r, 7, 3), 7);
    EXPECT_EQ(game::DrawInclusive(r, kMax, kMin), kMax);
}

TEST(DrawInclusiveTest, FullIntRangeUsesBothSigns) {
    engine::Random r(5);
    int negative = 0;
    // Half of all int32_t values are negative, so about 500 of 1000 draws should be. The limits of
    // 400 and 600 lie some six standard deviations away.
    for (int i = 0; i < 1000; ++i) negative += game::DrawInclusive(r, kMin, kMax) < 0;
    EXPECT_GT(negative, 400);
    EXPECT_LT(negative, 600);
}

TEST(DrawInclusiveTest, FloatDrawsStayInside) {
    struct Case {
        float lo, hi;
    };
    const Case cases[] = {{0, 1}, {-2.5f, 2.5f}, {3, 3}, {5, -5}, {0.25f, 0.5f}};
    engine::Random r(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        const float lo = std::min(c.lo, c.hi);
        const float hi = std::max(c.lo, c.hi);
        // The two trackers start at the opposite ends, so that the first draw replaces them.
        float seenLo = hi;
        float seenHi = lo;
        for (int i = 0; i < 5000; ++i) {
            const float v = game::DrawInclusive(r, c.lo, c.hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // Spread over the whole range, not stuck near one end.
        EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f);
        // For 0 to 1 this asks for a draw of at least 0.99; one percent of 5000 draws is about 50
        // chances. For 3 to 3 both limits are 3 itself.
        EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f);
    }
}

TEST(DrawInclusiveTest, SameSeedSameDraws) {
    engine::Random a(123456789);
    engine::Random b(123456789);
    std::vector<int32_t> ints;
    for (int i = 0; i < 100; ++i) {
        const int32_t x = game::DrawInclusive(a, 1, 100);
        ints.push_back(x);
        ASSERT_EQ(x, game::DrawInclusive(b, 1, 100));
        // Mixing integer and float draws shows that both kinds advance the two generators in step.
        ASSERT_EQ(game::DrawInclusive(a, -1.0f, 1.0f), game::DrawInclusive(b, -1.0f, 1.0f));
    }
    engine::Random c(123456790);
    std::vector<int32_t> other;
    for (int i = 0; i < 100; ++i) {
        other.push_back(game::DrawInclusive(c, 1, 100));
        // The result is dropped on purpose. Drawing it keeps the same pattern of calls as above,
        // so the lists can differ only because of the seed.
        game::DrawInclusive(c, -1.0f, 1.0f);
    }
    EXPECT_NE(ints, other);
}

}  // namespace
