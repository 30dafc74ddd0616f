// The advertising service stand-ins: the in-game card and adverts switched off.
#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/host/adverts_card.h"
#include "platform/ui/ui_button.h"

namespace {

// Null means no card, no close object, or one that is there but inactive. Tests that need to tell
// these apart check Card() first.
engine::Button* CloseButton(engine::StandInAdverts& ads) {
    engine::SceneObject* card = ads.Card();
    if (!card) return nullptr;
    engine::SceneObject* close = card->FindChild("Panel/Close");
    return close && close->ActiveInHierarchy() ? close->Get<engine::Button>() : nullptr;
}

// Steps in frames of 0.1 s. Ten additions of 0.1 come to slightly less than 1.0, so without the
// small margin RunFor(scene, 1.0) would run an eleventh frame.
void RunFor(engine::Scene& scene, double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.1) scene.RunFrame(0.1);
}

TEST(StandInAdverts, AnInterstitialCanBeClosedOnlyAfterItsCountdown) {
    engine::Scene scene;
    engine::StandInAdverts ads(scene);
    const engine::SystemHandle adsSystem = scene.AddSystem(ads);
    ads.ShowInterstitial();
    RunFor(scene, 1.0);
    ASSERT_NE(ads.Card(), nullptr);
    EXPECT_EQ(CloseButton(ads), nullptr);
    // The card opened at 1.0 s, so this makes 2.9 s on screen, still without a button. The 0.2 s
    // after it makes 3.1 s, which puts the end of the countdown between the two.
    RunFor(scene, 2.9);
    EXPECT_EQ(CloseButton(ads), nullptr);
    RunFor(scene, 0.2);
    ASSERT_NE(CloseButton(ads), nullptr);
    CloseButton(ads)->Click();
    scene.RunFrame(0.1);
    EXPECT_EQ(ads.Card(), nullptr);
    EXPECT_EQ(scene.Find("AdvertCard"), nullptr);
    EXPECT_EQ(ads.InterstitialsRequested(), 1);
    scene.RemoveSystem(ads);
}

TEST(StandInAdverts, AnInterstitialOpensASecondAfterItIsAskedFor) {
    engine::Scene scene;
    engine::StandInAdverts ads(scene);
    const engine::SystemHandle adsSystem2 = scene.AddSystem(ads);
    ads.ShowInterstitial();
    EXPECT_EQ(ads.Card(), nullptr) << "what the game shows now stays in view";
    EXPECT_TRUE(ads.InterstitialPending());
    RunFor(scene, 0.9);
    EXPECT_EQ(ads.Card(), nullptr);
    ads.ShowInterstitial();  // asked again on the way: still one card, on the first one's time
    scene.RunFrame(0.1);
    ASSERT_NE(ads.Card(), nullptr);
    EXPECT_FALSE(ads.InterstitialPending());
    // A card of its own for the second request, made at 0.9 s, would be due at 1.9 s; this runs on
    // to 3.0 s to show that none comes.
    RunFor(scene, 2.0);
    EXPECT_EQ(scene.FindAll("AdvertCard").size(), 1u);
    EXPECT_EQ(ads.InterstitialsRequested(), 2);
    scene.RemoveSystem(ads);
}

TEST(StandInAdverts, AnInterstitialDueDuringAChosenVideoDoesNotCutItShort) {
    engine::Scene scene;
    engine::StandInAdverts ads(scene);
    const engine::SystemHandle adsSystem3 = scene.AddSystem(ads);
    int calls = 0;
    ads.ShowInterstitial();
    ads.ShowRewardedVideo([&](bool, const std::string&) { ++calls; });
    // No frame has run yet: a rewarded video opens at once, without the interstitial's delay.
    ASSERT_NE(ads.Card(), nullptr);
    RunFor(scene, 1.5);
    EXPECT_EQ(calls, 0) << "the video is still on";
    // Its time came at 1.0 s, so by 1.5 s the interstitial is no longer waiting.
    EXPECT_FALSE(ads.InterstitialPending());
    ASSERT_NE(CloseButton(ads), nullptr);
    CloseButton(ads)->Click();
    scene.RunFrame(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ads.Card(), nullptr);
    scene.RemoveSystem(ads);
}

TEST(StandInAdverts, ARewardedVideoReportsWhetherItWasWatched) {
    struct Case {
        double watched;
        bool completed;
    };
    // The two times lie on either side of the length that counts as watched. Each case gets its
    // own scene, so nothing carries over.
    for (const Case c : {Case{1.0, false}, Case{5.1, true}}) {
        engine::Scene scene;
        engine::StandInAdverts ads(scene);
        const engine::SystemHandle adsSystem = scene.AddSystem(ads);
        int calls = 0;
        // Starts as the opposite of the expected value, so a callback that never sets it cannot
        // pass.
        bool completed = !c.completed;
        std::string advertiser;
        ads.ShowRewardedVideo([&](bool done, const std::string& who) {
            ++calls;
            completed = done;
            advertiser = who;
        });
        RunFor(scene, c.watched);
        ASSERT_NE(CloseButton(ads), nullptr);  // skip is there from the start
        CloseButton(ads)->Click();
        // No frame runs after the click, so the callback has to come from within Click().
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(completed, c.completed) << c.watched;
        EXPECT_FALSE(advertiser.empty());
        scene.RemoveSystem(ads);
    }
}

TEST(NoAdverts, CallbacksRunAtOnceAsASkippedAdvert) {
    engine::NoAdverts ads;
    int calls = 0;
    ads.ShowRewardedVideo([&](bool completed, const std::string&) {
        ++calls;
        EXPECT_FALSE(completed);
    });
    ads.ShowInterstitial();
    // There is no scene to step here, so the callback must have run inside ShowRewardedVideo.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ads.InterstitialsRequested(), 1);
    EXPECT_EQ(ads.RewardedRequested(), 1);
}

}  // namespace
