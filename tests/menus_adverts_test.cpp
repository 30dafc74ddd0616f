// Adverts from the menus: the rewarded video's log line, and the unlock
// button of maps 2 to 6 that follows the carousel.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "maps/select_map_manager.h"
#include "maps/swipe.h"
#include "menus/ads_manager.h"
#include "menus/manager_ads.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/host/adverts.h"
#include "platform/host/adverts_card.h"
#include "platform/ui/ui_button.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

// Captures log lines from construction to destruction, so a test declares it before the action it
// wants to read. The sink holds a pointer to this object, so an instance must stay where it was
// built and must not be copied.
struct LogLines {
    std::vector<std::string> lines;
    // Declared after the vector it fills: members initialise in order, so the list already exists
    // when the first line can arrive.
    int sink = engine::Log::AddSink([this](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    ~LogLines() { engine::Log::RemoveSink(sink); }
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : lines) n += l == line;
        return n;
    }
    // Asking rfind to search from position 0 lets it match only at the very start, which makes
    // this a prefix test; a head found later in the line does not count.
    int CountStarting(const std::string& head) const {
        int n = 0;
        for (const std::string& l : lines) n += l.rfind(head, 0) == 0;
        return n;
    }
};

struct Watch {
    double seconds;  // before the close (skip) button is pressed
    bool completed;
};
class RewardedVideo : public ::testing::TestWithParam<Watch> {};

TEST_P(RewardedVideo, TheCloseIsLoggedWithTheAdvertiserAndWhetherItWasWatched) {
    const Watch w = GetParam();
    LogLines log;
    engine::Scene scene;
    engine::StandInAdverts ads(scene);
    const engine::SystemHandle adsSystem = scene.AddSystem(ads);
    game::AdsManager& buttons = scene.Create("Messages").Add<game::AdsManager>();
    buttons.ShowrewardVideo();
    ASSERT_NE(ads.Card(), nullptr);
    // Steps of 0.1 s: a watch of 1.0 s comes to about ten frames, one of 5.2 s to a little over
    // fifty.
    for (double t = 0; t < w.seconds; t += 0.1) scene.RunFrame(0.1);
    EXPECT_EQ(log.CountStarting("Closed rewarded from: "), 0) << "nothing before the close";
    // The close button has to be pressable after the short watch as well as the long one, since
    // both cases go through this press.
    engine::SceneObject* close = ads.Card()->FindChild("Panel/Close");
    ASSERT_TRUE(close && close->ActiveInHierarchy());
    close->Get<engine::Button>()->Click();
    scene.RunFrame(0.1);
    // Exactly one line, counted after a frame has run, so a close that logged twice would fail
    // here.
    ASSERT_EQ(log.CountStarting("Closed rewarded from: "), 1);
    std::string line;
    for (const std::string& l : log.lines)
        if (l.rfind("Closed rewarded from: ", 0) == 0) line = l;
    const std::string tail = std::string(" -> Completed ") + (w.completed ? "True" : "False");
    // 22 is the length of "Closed rewarded from: ". The strict comparison demands at least one
    // character of advertiser name between head and tail; with " -> Completed True", 18 long, the
    // line must exceed 40.
    ASSERT_GT(line.size(), tail.size() + 22);
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    // Feeds the name that was cut out back into ClosedLine, so the logged line has to match that
    // function's format character for character.
    EXPECT_EQ(line,
              game::AdsManager::ClosedLine(w.completed, line.substr(22, line.size() - 22 - tail.size())));
    // The adverts are declared after the scene and so are destroyed before it; they leave the
    // scene here, while both still exist.
    scene.RemoveSystem(ads);
}

// The pair brackets the point at which a video counts as watched: 1 s is too short and 5.2 s is
// enough. The exact threshold between them is not pinned.
INSTANTIATE_TEST_SUITE_P(Watches, RewardedVideo, ::testing::Values(Watch{1.0, false}, Watch{5.2, true}));

// No frame is run here: with this provider the line must already be logged when ShowrewardVideo
// returns.
TEST(AdsButtons, WithAdvertsOffAVideoIsLoggedAsSkippedAndAnInterstitialIsOnlyAsked) {
    LogLines log;
    engine::Scene scene;
    engine::NoAdverts ads;
    const engine::SystemHandle adsSystem2 = scene.AddSystem(ads);
    game::AdsManager& buttons = scene.Create("Messages").Add<game::AdsManager>();
    buttons.ShowrewardVideo();
    buttons.Showintertitial();
    EXPECT_EQ(log.Count("Closed rewarded from: none -> Completed False"), 1);
    EXPECT_EQ(ads.RewardedRequested(), 1);
    EXPECT_EQ(ads.InterstitialsRequested(), 1);
    EXPECT_EQ(log.CountStarting("Closed rewarded"), 1) << "an interstitial logs nothing";
    scene.RemoveSystem(ads);
}

TEST(AdsButtons, TheLineSpellsTheFlagAsTrueOrFalse) {
    EXPECT_EQ(game::AdsManager::ClosedLine(true, "Unity"), "Closed rewarded from: Unity -> Completed True");
    // An empty name is not replaced by anything, so the space before it and the space before the
    // arrow stand side by side.
    EXPECT_EQ(game::AdsManager::ClosedLine(false, ""), "Closed rewarded from:  -> Completed False");
}

// The unlock button over a carousel whose index the test sets by hand.
class MapUnlocks : public ::testing::Test {
protected:
    // Only ManagerAds runs in this scene. The map selector and the carousel are there to be read
    // through its references, which are all wired before construction ends.
    void SetUp() override {
        scene.BeginConstruction();
        engine::SceneObject& screen = scene.Create("MapSelect");
        select = &screen.Add<game::SelectMapManager>();
        select->SetEnabled(false);
        carousel = &scene.Create("Content", &screen).Add<game::swipe>();
        // Switched off so that nothing but On() changes Number.
        carousel->SetEnabled(false);
        select->ManagerValue = carousel;
        ads = &screen.Add<game::ManagerAds>();
        ads->Manager = select;
        engine::SceneObject& button = scene.Create("Unlock", &screen);
        unlockButton = &button.Add<engine::Button>();
        // A listener bound in the scene (the advert) stays through every rewiring.
        unlockButton->onClick.bound.push_back({});
        ads->Btn = &button;
        // Slot k belongs to map k + 2, so covers[0] is "Cover2" and covers[4] is "Cover6". The
        // first map has no cover.
        for (int k = 0; k < 5; ++k) covers[k] = &scene.Create("Cover" + std::to_string(k + 2), &screen);
        ads->M2 = covers[0];
        ads->M3 = covers[1];
        ads->M4 = covers[2];
        ads->M5 = covers[3];
        ads->M6 = covers[4];
        std::vector<engine::SceneObject*> roots(scene.Roots().begin(), scene.Roots().end());
        scene.EndConstruction(roots);
    }
    // Index 0 is the first map and index 5 is map 6. The frame is part of the step, because
    // ManagerAds reacts to Number when it updates and not when it is written.
    void On(int index) {
        carousel->Number = static_cast<float>(index);
        scene.RunFrame(kDt);
    }
    bool Shown() const { return ads->Btn->ActiveSelf(); }
    // Fires the event itself, which reaches both the bound listener and the handler ManagerAds has
    // added.
    void Press() { unlockButton->onClick.Invoke(); }
    // True means still locked. The order matches covers, so Active1 is map 2 and Active5 is map 6.
    std::array<bool, 5> Locked() const {
        return {ads->Active1, ads->Active2, ads->Active3, ads->Active4, ads->Active5};
    }

    engine::Scene scene;
    game::SelectMapManager* select{};
    game::swipe* carousel{};
    game::ManagerAds* ads{};
    engine::Button* unlockButton{};
    std::array<engine::SceneObject*, 5> covers{};
};

TEST_F(MapUnlocks, OnTheFirstMapTheButtonIsHiddenEveryFrame) {
    for (int i = 0; i < 3; ++i) {
        // Shown again by hand before each frame, so hiding the button just once at the start would
        // not pass.
        ads->Btn->SetActive(true);
        On(0);
        EXPECT_FALSE(Shown());
    }
    EXPECT_EQ(unlockButton->onClick.AddedCount(), 0u);
}

class EachMap : public MapUnlocks, public ::testing::WithParamInterface<int> {};

// Map k (index k - 1): the button shows while it is locked, a press unlocks
// that map alone, hides its cover and the button, and the button stays
// hidden whenever the carousel comes back to it.
TEST_P(EachMap, APressUnlocksTheMapOnTheCarouselAndOnlyThatOne) {
    const int index = GetParam();
    On(index);
    ASSERT_TRUE(Shown());
    Press();
    std::array<bool, 5> expected{true, true, true, true, true};
    // Carousel index 1 is map 2, which sits in slot 0; hence the shift by one here and in the
    // cover check below.
    expected[index - 1] = false;
    EXPECT_EQ(Locked(), expected);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(covers[k]->ActiveSelf(), k != index - 1) << k;
    EXPECT_FALSE(Shown());
    // Leaves for the first map, then for a different locked map, then returns. The middle step
    // wraps round: index 2 goes to 3, and index 5 goes to 5 % 5 + 1 = 1.
    for (int other : {0, index % 5 + 1, index}) On(other);
    EXPECT_FALSE(Shown());
    // The listener bound in the scene survives the rewirings, while the added handlers do not pile
    // up: one is left after visiting two locked maps.
    EXPECT_EQ(unlockButton->onClick.bound.size(), 1u);
    EXPECT_EQ(unlockButton->onClick.AddedCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Maps2To6, EachMap, ::testing::Values(1, 2, 3, 4, 5));

TEST_F(MapUnlocks, MovingOnRewiresTheButtonOnceAndOnlyForTheNewMap) {
    On(2);  // map 3
    EXPECT_TRUE(ads->B2);
    On(3);  // map 4
    EXPECT_TRUE(ads->B3);
    // Just one of the five B flags is set at a time. It names the map the button is wired for,
    // with B1 for map 2 up to B5 for map 6.
    EXPECT_FALSE(ads->B1 || ads->B2 || ads->B4 || ads->B5);
    EXPECT_EQ(unlockButton->onClick.AddedCount(), 1u) << "the old handler was replaced";
    Press();
    EXPECT_FALSE(ads->Active3);
    EXPECT_TRUE(ads->Active2) << "map 3 stays locked";
    EXPECT_TRUE(covers[1]->ActiveSelf());
    EXPECT_FALSE(covers[2]->ActiveSelf());
    // Back to map 1 and to map 4 again: no rewiring, map 3 still shows its button.
    On(0);
    // The first map hides the button but leaves the wiring alone, so the flag of map 4 is still
    // set.
    EXPECT_TRUE(ads->B3);
    On(3);
    EXPECT_FALSE(Shown());
    // Map 3 was visited but never unlocked, so the button must come back for it.
    On(2);
    EXPECT_TRUE(Shown());
}

TEST_F(MapUnlocks, ABetweenCardsIndexNeitherShowsNorRewires) {
    On(2);
    // 2.5 equals no map's index, as happens while the carousel slides from one card to the next.
    carousel->Number = 2.5f;
    scene.RunFrame(kDt);
    EXPECT_TRUE(ads->B2);
    EXPECT_TRUE(Shown()) << "left as the last whole index set it";
}

}  // namespace
