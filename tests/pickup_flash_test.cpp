// The screen blink of a coin or gem pickup, as shipped: a one-frame tint over
// the whole screen that pickups may repeat several times a second, so it
// must stay a low-contrast change (below a tenth of the luminance range, the
// general flash threshold) over any picture, and still be seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_image.h"
#include "support/game_scene.h"

namespace {

double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance of an sRGB colour, channels 0..1.
double Luminance(double r, double g, double b) {
    return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}

// The largest change of luminance that the tint makes over any background
// (blended in sRGB, as the renderer does), on a grid of backgrounds.
double WorstChange(const engine::Color& tint) {
    double worst = 0.0;
    constexpr int kSteps = 17;
    for (int r = 0; r < kSteps; ++r)
        for (int g = 0; g < kSteps; ++g)
            for (int b = 0; b < kSteps; ++b) {
                const double br = r / (kSteps - 1.0), bg = g / (kSteps - 1.0), bb = b / (kSteps - 1.0);
                auto over = [&](double back, double front) { return back * (1.0 - tint.a) + front * tint.a; };
                const double after = Luminance(over(br, tint.r), over(bg, tint.g), over(bb, tint.b));
                worst = std::max(worst, std::fabs(after - Luminance(br, bg, bb)));
            }
    return worst;
}

class PickupFlash : public test::GameSceneTest {
protected:
    PickupFlash() : GameSceneTest(3) {}
};

TEST_F(PickupFlash, TheBlinkIsASoftTintWithinTheFlashThreshold) {
    const engine::Image* flash = At("Canvas/Flash").Get<engine::Image>();
    ASSERT_NE(flash, nullptr);
    const engine::Color tint = flash->Color();
    const double worst = WorstChange(tint);
    EXPECT_LT(worst, 0.1) << "a bright flash over some pictures";
    EXPECT_GT(worst, 0.02) << "too faint to be seen";
    EXPECT_FALSE(At("Canvas/Flash").ActiveSelf());
}

TEST(FlashMeasure, AWhiteThirdIsABrightFlashAndAFaintWarmTintIsNot) {
    EXPECT_GT(WorstChange({1.0f, 1.0f, 1.0f, 0.35f}), 0.1);
    EXPECT_LT(WorstChange({1.0f, 0.84f, 0.47f, 0.12f}), 0.1);
    EXPECT_EQ(WorstChange({1.0f, 1.0f, 1.0f, 0.0f}), 0.0);
}

}  // namespace
