// The map carousel: where the strip settles after a drag, which card is
// selected, the growing and tinting of the selected card and indicator, taps on
// the indicators, and the swipe sound that follows the screen's title.
#include <gtest/gtest.h>

#include <cmath>

#include "game_types.h"
#include "support/maps_rig.h"

namespace {

using test::MapsRig;

class MapCarousel : public ::testing::Test {
protected:
    void SetUp() override { game::RegisterGameTypes(); }
};

// Holds the pointer away from any widget, puts the scrollbar at `value`,
// lets go and gives the strip two seconds to settle.
void ReleaseAt(MapsRig& rig, float value) {
    rig.bar->SetValue(value);
    rig.input.InjectPointerDown({540, 1800});
    rig.Frame();
    rig.input.InjectPointerUp({540, 1800});
    rig.Seconds(2.0);
}

struct Release {
    float value;
    float number;   // selected index afterwards (3 = the value it had before: nothing selected)
    float settled;  // scrollbar value the strip rests at
};

TEST_F(MapCarousel, ReleasingSettlesOnTheCardWhoseBandHoldsTheReleasePoint) {
    const Release table[] = {
        {0.0f, 0, 0.0f},
        {0.05f, 0, 0.0f},
        {0.29f, 1, 0.2f},
        {0.31f, 2, 0.4f},
        {0.44f, 2, 0.4f},
        {0.61f, 3, 0.6f},
        {0.72f, 4, 0.8f},
        {0.89f, 4, 0.8f},
        {0.95f, 5, 1.0f},
        {1.0f, 5, 1.0f},
        // clamped at both ends
        {-0.4f, 0, 0.0f},
        {1.7f, 5, 1.0f},
        // exactly on a band edge: nothing is selected, nothing moves
        {0.1f, 3, 0.1f},
        {0.5f, 3, 0.5f},
    };
    for (const Release& r : table) {
        SCOPED_TRACE(r.value);
        MapsRig rig;
        rig.carousel->Number = 3.0f;  // as a scene could have left it
        ReleaseAt(rig, r.value);
        EXPECT_EQ(rig.carousel->Number, r.number);
        EXPECT_NEAR(rig.bar->Value(), r.settled, 1e-4f);
    }
}

TEST_F(MapCarousel, SnapPositionsFollowTheNumberOfCards) {
    MapsRig rig;
    rig.Frame();
    const std::vector<float> six{0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    ASSERT_EQ(rig.carousel->SnapPositions().size(), six.size());
    for (size_t i = 0; i < six.size(); ++i) EXPECT_FLOAT_EQ(rig.carousel->SnapPositions()[i], six[i]);
    // A card removed at run time is picked up in the next frame.
    rig.scene.Destroy(rig.cards.back());
    rig.Frame();
    rig.Frame();
    ASSERT_EQ(rig.carousel->SnapPositions().size(), 5u);
    EXPECT_FLOAT_EQ(rig.carousel->SnapPositions()[1], 0.25f);
}

struct Swipe {
    float distance;  // canvas pixels to the left (negative: to the right)
    int frames;      // over how many frames the finger moves
    float number;
};

// A real finger on the strip: distance decides, speed does not (the strip has
// no inertia, and the card is picked where the finger lets go).
TEST_F(MapCarousel, SwipesPickTheCardByDistanceWhateverTheirSpeed) {
    const Swipe table[] = {
        {300, 2, 0},  {300, 30, 0}, {500, 2, 1},   {500, 30, 1}, {1160, 3, 1}, {1700, 5, 2}, {1700, 40, 2},
        {2500, 4, 3}, {3300, 6, 4}, {3300, 60, 4}, {3900, 8, 5}, {6000, 3, 5}, {-500, 3, 0},
    };
    for (const Swipe& s : table) {
        SCOPED_TRACE(testing::Message() << s.distance << " px in " << s.frames << " frames");
        MapsRig rig;
        rig.Frame();
        const engine::Vec2 from{900, 750};
        rig.input.InjectPointerDown(from);
        rig.Frame();
        for (int i = 1; i <= s.frames; ++i) {
            rig.input.InjectPointerMove(
                {from.x - s.distance * static_cast<float>(i) / static_cast<float>(s.frames), from.y});
            rig.Frame();
        }
        rig.input.InjectPointerUp();
        rig.Seconds(2.0);
        EXPECT_EQ(rig.carousel->Number, s.number);
        EXPECT_NEAR(rig.bar->Value(), s.number / 5.0f, 1e-3f);
        // The content rests with the selected card in the middle of the screen.
        const engine::Rect card =
            rig.cards[static_cast<size_t>(s.number)]->Get<engine::RectTransform>()->CanvasRect();
        EXPECT_NEAR(card.x + card.width / 2, 540.0f, 2.0f);
    }
}

TEST_F(MapCarousel, DraggingAcrossABandEdgeChangesTheSelectionWhileHeld) {
    MapsRig rig;
    rig.input.InjectPointerDown({540, 1800});
    rig.Frame();
    const std::pair<float, float> steps[] = {{0.05f, 0}, {0.09f, 0}, {0.11f, 1},
                                             {0.28f, 1}, {0.33f, 2}, {0.12f, 1}};
    for (auto [value, number] : steps) {
        rig.bar->SetValue(value);
        rig.Frame();
        EXPECT_EQ(rig.carousel->Number, number) << value;
        EXPECT_FLOAT_EQ(rig.carousel->ScrollPos(), value);
        EXPECT_FLOAT_EQ(rig.bar->Value(), value);  // held: the strip is not pulled
    }
}

TEST_F(MapCarousel, TheSelectedCardAndIndicatorGrowAndTakeTheSelectedTint) {
    MapsRig rig;
    ReleaseAt(rig, 0.29f);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const float card = i == 1 ? 1.0f : 0.8f, dot = i == 1 ? 1.2f : 0.8f;
        EXPECT_NEAR(rig.cards[i]->LocalScale().x, card, 1e-3f);
        EXPECT_NEAR(rig.cards[i]->LocalScale().y, card, 1e-3f);
        EXPECT_EQ(rig.cards[i]->LocalScale().z, 0.0f);
        EXPECT_NEAR(rig.dots[i]->LocalScale().x, dot, 1e-3f);
        EXPECT_EQ(rig.dots[i]->Get<engine::Image>()->Color(), rig.carousel->colors[i == 1 ? 1 : 0]);
    }
}

TEST_F(MapCarousel, GrowingIsATenthOfTheWayEachFrame) {
    MapsRig rig;  // every card and indicator starts at 0.8
    rig.Frame();
    EXPECT_NEAR(rig.cards[0]->LocalScale().x, 0.82f, 1e-6f);
    EXPECT_NEAR(rig.dots[0]->LocalScale().x, 0.84f, 1e-6f);
    EXPECT_NEAR(rig.cards[1]->LocalScale().x, 0.8f, 1e-6f);
    rig.Frames(9);
    EXPECT_NEAR(rig.cards[0]->LocalScale().x, 1.0f - 0.2f * std::pow(0.9f, 10.0f), 1e-4f);  // about 0.930
    EXPECT_NEAR(rig.cards[0]->LocalScale().y, 0.930f, 1e-3f);
    EXPECT_NEAR(rig.dots[0]->LocalScale().x, 1.2f - 0.4f * std::pow(0.9f, 10.0f), 1e-4f);  // about 1.061
}

TEST_F(MapCarousel, TappingAnIndicatorGlidesToItsCard) {
    MapsRig rig;
    rig.Frames(3);
    ASSERT_EQ(rig.carousel->Number, 0.0f);
    rig.dots[4]->Get<engine::Button>()->Click();
    EXPECT_EQ(rig.dots[4]->Name(), "clicked");
    EXPECT_TRUE(rig.carousel->Gliding());
    EXPECT_FLOAT_EQ(rig.carousel->ScrollPos(), 0.8f);
    rig.Frame();
    EXPECT_EQ(rig.carousel->Number, 4.0f);
    EXPECT_EQ(rig.dots[4]->Name(), ".");
    EXPECT_LT(rig.bar->Value(), 0.8f);  // the strip is still on its way
    rig.Seconds(1.1);
    EXPECT_FALSE(rig.carousel->Gliding());
    rig.Seconds(1.0);
    EXPECT_NEAR(rig.bar->Value(), 0.8f, 1e-4f);
    EXPECT_EQ(rig.carousel->Number, 4.0f);
}

TEST_F(MapCarousel, ASecondTapRetargetsTheGlideAndFindsTheRenamedIndicator) {
    MapsRig rig;
    rig.Frame();
    rig.dots[5]->Get<engine::Button>()->Click();
    rig.Frames(20);
    rig.dots[2]->Get<engine::Button>()->Click();
    rig.Frame();
    EXPECT_EQ(rig.carousel->Number, 2.0f);
    rig.Seconds(2.5);
    EXPECT_NEAR(rig.bar->Value(), 0.4f, 1e-4f);
    // The first indicator tapped answers to its scene name still.
    rig.dots[5]->Get<engine::Button>()->Click();
    rig.Seconds(2.5);
    EXPECT_EQ(rig.carousel->Number, 5.0f);
    EXPECT_NEAR(rig.bar->Value(), 1.0f, 1e-4f);
}

TEST_F(MapCarousel, APressOnAnIndicatorTapsIt) {
    MapsRig rig;
    rig.Frames(2);
    const engine::Rect dot = rig.dots[3]->Get<engine::RectTransform>()->CanvasRect();
    const engine::Vec2 at{dot.x + dot.width / 2, dot.y + dot.height / 2};
    rig.input.InjectPointerDown(at);
    rig.Frame();
    rig.input.InjectPointerUp(at);
    rig.Seconds(2.5);
    EXPECT_EQ(rig.carousel->Number, 3.0f);
    EXPECT_NEAR(rig.bar->Value(), 0.6f, 1e-4f);
}

TEST_F(MapCarousel, OneCardHasNoBandSoNothingIsSelectedOrMoved) {
    MapsRig rig(1);
    rig.carousel->Number = 0.0f;
    rig.Frames(30);
    EXPECT_EQ(rig.cards[0]->LocalScale(), (engine::Vec3{0.8f, 0.8f, 1.0f}));
    EXPECT_EQ(rig.dots[0]->LocalScale(), (engine::Vec3{0.8f, 0.8f, 1.0f}));
}

TEST_F(MapCarousel, TheSwipeSoundPlaysOnceForEachChangeOfMap) {
    MapsRig rig;
    auto played = [&] {
        const bool on = rig.swoosh->IsPlaying();
        rig.swoosh->Stop();
        return on;
    };
    rig.Frame();
    EXPECT_TRUE(played()) << "the first title seen";
    const std::pair<const char*, bool> titles[] = {
        {"2.Jungle War", true},          {"2.Jungle War", false},
        {"3.wild Road", true},           {"3.wild Road", false},
        {"2.Jungle War", true},          {"Not a map", false},
        {"2.Jungle War", false},         {"6.container  Soliders", true},
        {"6.container Soliders", false},  // one blank is another title
    };
    for (auto [title, sounds] : titles) {
        // The carousel stays on map 1, whose display is applied: the screen leaves the title alone.
        rig.screen->Title->SetText(title);
        rig.Frame();
        ASSERT_EQ(rig.screen->Title->GetText(), title);
        EXPECT_EQ(played(), sounds) << title;
    }
    EXPECT_FALSE(rig.sound->Checl6);
    EXPECT_TRUE(rig.sound->Checl1 && rig.sound->Checl2 && rig.sound->Checl3 && rig.sound->Checl4 &&
                rig.sound->Checl5);
}

}  // namespace
