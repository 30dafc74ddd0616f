// The bottom navigation bar: tab switching, locked tabs, the first-frame
// clicks, and the unlocks by the battle hub and the stored "CheckEvolve".
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "battle/game_manager.h"
#include "menus/main_menu.h"
#include "menus/manager_floating_btn.h"
#include "platform/core/scene.h"
#include "support/battle_fixture.h"
#include "support/menu_rig.h"

namespace {

using game::ManagerFloatingBtn;
using test::NavigationRig;
constexpr double kDt = 1.0 / 60.0;
// The two icon states are taken from the bar's own constants, so the tests compare with the names
// it really plays.
constexpr const char* kBack = ManagerFloatingBtn::kSelected;
constexpr const char* kIdle = ManagerFloatingBtn::kIdle;

// A bar on its own: the hub only holds the screens (its hooks are off).
class NavigationBar : public ::testing::Test {
protected:
    void SetUp() override {
        scene.BeginConstruction();
        engine::SceneObject& hubObject = scene.Create("GameManager");
        hub = &hubObject.Add<game::GameManager>();
        hub->SetEnabled(false);
        engine::SceneObject& canvas = scene.Create("Canvas");
        barObject = &scene.Create("NavigationBar", &canvas);
        bar = &barObject->Add<ManagerFloatingBtn>();
        barObject->SetActive(false);  // shown after the splash, as in the game
        // Runs once the bar and the hub exist, because it wires the tabs and screens into both,
        // and before construction ends.
        nav.Build(scene, *barObject, canvas, *bar, *hub);
        std::vector<engine::SceneObject*> roots(scene.Roots().begin(), scene.Roots().end());
        scene.EndConstruction(roots);
    }

    // Opens the bar with these tabs unlocked; its first frame runs.
    void Open(bool shop, bool equipment, bool death, bool evolve) {
        // The flags go in while the bar is still inactive: its first active frame makes the
        // opening clicks, and those depend on which tabs are open.
        bar->Shop = shop;
        bar->Equipement = equipment;
        bar->Death = death;
        bar->Evolve = evolve;
        barObject->SetActive(true);
        scene.RunFrame(kDt);
    }
    // Goes through the tab's click component, so a locked tab gets the same press as an open one.
    void Press(int tab) { nav.tabs[tab].click->Click(); }

    // Everything a press can change on the five tabs. Sprites are compared by pointer, so an
    // equal-looking but different sprite counts as a change.
    struct Snapshot {
        std::array<bool, 5> screens, labels, icons;
        std::array<engine::Sprite*, 5> sprites;
        std::array<std::string, 5> states;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const {
        Snapshot s;
        for (int i = 0; i < 5; ++i) {
            const test::NavigationTab& t = nav.tabs[i];
            s.screens[i] = t.screen->ActiveSelf();
            s.labels[i] = t.label->ActiveSelf();
            s.icons[i] = t.icon->Owner().ActiveSelf();
            s.sprites[i] = t.image->Sprite();
            s.states[i] = t.icon->CurrentState();
        }
        return s;
    }
    int ShownScreen() const {
        int shown = -1;
        for (int i = 0; i < 5; ++i)
            if (nav.tabs[i].screen->ActiveSelf()) shown = shown < 0 ? i : -2;
        return shown;
    }
    int ShownLabel() const {
        int shown = -1;
        for (int i = 0; i < 5; ++i)
            if (nav.tabs[i].label->ActiveSelf()) shown = shown < 0 ? i : -2;
        return shown;
    }
    const std::string& State(int tab) const { return nav.tabs[tab].icon->CurrentState(); }

    NavigationRig nav;
    engine::Scene scene;
    game::GameManager* hub{};
    engine::SceneObject* barObject{};
    ManagerFloatingBtn* bar{};
};

// One starting condition, with the tab index the bar must end on.
struct Landing {
    bool evolve;
    int selected;
};
class NavigationLanding : public NavigationBar, public ::testing::WithParamInterface<Landing> {};

TEST_P(NavigationLanding, TheFirstFrameClicksEndOnShopForANewPlayerAndOnHomeOnceEvolveIsOpen) {
    const Landing c = GetParam();
    // The other three tabs are open in both cases, so the evolve flag alone decides between shop
    // and home.
    Open(true, true, true, c.evolve);
    EXPECT_EQ(nav.Selected(), c.selected);
    EXPECT_EQ(ShownScreen(), c.selected);
    EXPECT_EQ(ShownLabel(), c.selected);
    EXPECT_EQ(State(c.selected), kBack);
    // The sequence ends by playing the selected look on the home icon, whichever tab is chosen.
    EXPECT_EQ(State(NavigationRig::kHome), kBack);
    // Starts at 1 because tab 0 is home, whose icon was checked just above and has the selected
    // look in both cases.
    for (int other = 1; other < 5; ++other) {
        if (other != c.selected) {
            EXPECT_EQ(State(other), kIdle) << other;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Flags, NavigationLanding,
                         ::testing::Values(Landing{false, NavigationRig::kShop},
                                           Landing{true, NavigationRig::kHome}));

TEST_F(NavigationBar, ALockedTabIgnoresItsPress) {
    Open(false, false, false, false);
    // Only home is open: the first-frame clicks end on it.
    ASSERT_EQ(nav.Selected(), NavigationRig::kHome);
    for (int tab :
         {NavigationRig::kShop, NavigationRig::kEquipment, NavigationRig::kDeath, NavigationRig::kEvolve}) {
        SCOPED_TRACE(tab);
        // Compared straight after the press, before any frame runs, so a change that the next
        // frame would undo is caught too.
        const Snapshot before = Take();
        Press(tab);
        EXPECT_TRUE(Take() == before);
        // After a frame the lock must still be drawn and the icon still hidden.
        scene.RunFrame(kDt);
        EXPECT_EQ(nav.Selected(), NavigationRig::kHome);
        EXPECT_TRUE(nav.tabs[tab].lock->ActiveSelf());
        EXPECT_FALSE(nav.tabs[tab].icon->Owner().ActiveSelf());
    }
}

TEST_F(NavigationBar, EachOpenTabShowsOnlyItsScreenSpriteAndLabel) {
    Open(true, true, true, true);
    // Home comes last because the bar opens on it. In this order each press moves to a tab that is
    // not yet selected, so none is a repeat.
    for (int tab : {NavigationRig::kShop, NavigationRig::kEquipment, NavigationRig::kDeath,
                    NavigationRig::kEvolve, NavigationRig::kHome}) {
        SCOPED_TRACE(tab);
        Press(tab);
        // Checked before the frame runs: the press itself switches screen, sprite, label and icon.
        EXPECT_EQ(ShownScreen(), tab);
        EXPECT_EQ(nav.Selected(), tab);
        EXPECT_EQ(ShownLabel(), tab);
        EXPECT_EQ(State(tab), kBack);
        scene.RunFrame(kDt);
    }
}

TEST_F(NavigationBar, TheShopTabFromHome) {
    Open(true, true, true, true);
    ASSERT_EQ(nav.Selected(), NavigationRig::kHome);
    Press(NavigationRig::kShop);
    EXPECT_EQ(ShownScreen(), NavigationRig::kShop);
    // All tabs share one sprite for selected and one for unselected, so a move swaps them between
    // the two tabs.
    EXPECT_EQ(nav.tabs[NavigationRig::kShop].image->Sprite(), nav.active);
    EXPECT_EQ(nav.tabs[NavigationRig::kHome].image->Sprite(), nav.inactive);
    EXPECT_EQ(State(NavigationRig::kShop), kBack);
    EXPECT_EQ(State(NavigationRig::kHome), kIdle);
    EXPECT_EQ(ShownLabel(), NavigationRig::kShop);
}

TEST_F(NavigationBar, TheEvolveTabFromTheShopIdlesBothHomeAndShop) {
    Open(true, true, true, true);
    Press(NavigationRig::kShop);
    nav.tabs[NavigationRig::kHome].icon->Play(kBack);  // as if home's icon had kept its selected look
    // Home is not the tab being left here, yet its icon has to go idle as well as the shop's.
    Press(NavigationRig::kEvolve);
    EXPECT_EQ(State(NavigationRig::kEvolve), kBack);
    EXPECT_EQ(State(NavigationRig::kHome), kIdle);
    EXPECT_EQ(State(NavigationRig::kShop), kIdle);
    EXPECT_EQ(ShownScreen(), NavigationRig::kEvolve);
}

TEST_F(NavigationBar, PressingTheSelectedTabShowsItsScreenAgainAndChangesNothingElse) {
    Open(true, true, true, false);
    ASSERT_EQ(nav.Selected(), NavigationRig::kShop);
    // Screen, label and icon are put out of step by hand. What the press repairs and what it
    // leaves alone then shows what it touches.
    nav.tabs[NavigationRig::kShop].screen->SetActive(false);
    nav.tabs[NavigationRig::kShop].label->SetActive(false);
    nav.tabs[NavigationRig::kShop].icon->Play(kIdle);
    Press(NavigationRig::kShop);
    EXPECT_TRUE(nav.tabs[NavigationRig::kShop].screen->ActiveSelf());
    EXPECT_FALSE(nav.tabs[NavigationRig::kShop].label->ActiveSelf()) << "no label change";
    EXPECT_EQ(State(NavigationRig::kShop), kIdle) << "no animation replayed";
}

TEST_F(NavigationBar, LocksFollowTheFlagsEveryFrame) {
    Open(true, true, true, false);
    const auto& evolve = nav.tabs[NavigationRig::kEvolve];
    // Whatever shows the evolve icon or label, the next frame hides them again.
    evolve.icon->Owner().SetActive(true);
    evolve.label->SetActive(true);
    scene.RunFrame(kDt);
    EXPECT_TRUE(evolve.lock->ActiveSelf());
    EXPECT_FALSE(evolve.icon->Owner().ActiveSelf());
    EXPECT_FALSE(evolve.label->ActiveSelf());
    // The open tabs go through the same per-frame pass with the opposite result: no lock, and the
    // icon showing.
    for (int tab : {NavigationRig::kShop, NavigationRig::kEquipment, NavigationRig::kDeath}) {
        EXPECT_FALSE(nav.tabs[tab].lock->ActiveSelf()) << tab;
        EXPECT_TRUE(nav.tabs[tab].icon->Owner().ActiveSelf()) << tab;
    }
    // Changed while the bar is running: one frame is enough to take the lock away, with no
    // reopening.
    bar->Evolve = true;
    scene.RunFrame(kDt);
    EXPECT_FALSE(evolve.lock->ActiveSelf());
    EXPECT_TRUE(evolve.icon->Owner().ActiveSelf());
    Press(NavigationRig::kEvolve);
    EXPECT_EQ(ShownScreen(), NavigationRig::kEvolve);
}

TEST_F(NavigationBar, ReopeningTheBarReplaysTheHomeIconButNotTheFirstClicks) {
    Open(true, true, true, false);
    // Neither shop nor home, the two tabs the opening clicks can end on, so a replay of them would
    // show in the selection.
    Press(NavigationRig::kDeath);
    barObject->SetActive(false);
    // Set to idle by hand, so a selected look afterwards can only come from the bar being shown
    // again.
    nav.tabs[NavigationRig::kHome].icon->Play(kIdle);
    barObject->SetActive(true);
    scene.RunFrame(kDt);
    EXPECT_EQ(State(NavigationRig::kHome), kBack);
    EXPECT_EQ(nav.Selected(), NavigationRig::kDeath);
}

// The steps build on each other: messages open while settings stay open, and closing settings
// leaves messages alone. Each handler therefore moves its own panel only.
TEST(MainMenuPanels, SettingsAndMessagesOpenAndClose) {
    engine::Scene scene;
    game::MainMenu& menu = scene.Create("MainMenu").Add<game::MainMenu>();
    menu.MSettings = &scene.Create("Settings");
    menu.MMessages = &scene.Create("Messages");
    menu.MSettings->SetActive(false);
    menu.MMessages->SetActive(false);
    struct Step {
        void (*handler)(game::MainMenu&);  // a plain function: UBSan misreads member-pointer calls
        bool settings, messages;
    };
    for (const Step s : {Step{[](game::MainMenu& m) { m.OpenSetting(); }, true, false},
                         Step{[](game::MainMenu& m) { m.OpenMessages(); }, true, true},
                         Step{[](game::MainMenu& m) { m.ExitSetting(); }, false, true},
                         Step{[](game::MainMenu& m) { m.ExitMessages(); }, false, false}}) {
        s.handler(menu);
        EXPECT_EQ(menu.MSettings->ActiveSelf(), s.settings);
        EXPECT_EQ(menu.MMessages->ActiveSelf(), s.messages);
    }
}

// The hub and the screen flow open the tabs, as in the game: the bar appears
// after the splash, when the hub's first frame has long run.
class HubUnlocks : public test::BattleFixture {
protected:
    // The bar is hidden during the three frames after loading, so the hub can set its flags first.
    // If the bar ran earlier, its opening clicks would meet locked tabs and end on another one.
    // The last frame is the bar's first.
    void LeaveSplash() {
        navigation->Owner().SetActive(false);
        splash->GameLoaded = true;
        Frames(3);
        navigation->Owner().SetActive(true);
        Frames(1);
    }
};

TEST_F(HubUnlocks, TheHubOpensShopEquipmentAndDeathOnItsFirstFrame) {
    LeaveSplash();
    EXPECT_TRUE(navigation->Shop && navigation->Equipement && navigation->Death);
    EXPECT_FALSE(navigation->Evolve);
    // With evolve still locked the opening clicks end on the shop, as in the landing test above.
    EXPECT_EQ(nav.Selected(), NavigationRig::kShop);
    for (int tab : {NavigationRig::kShop, NavigationRig::kEquipment, NavigationRig::kDeath})
        EXPECT_FALSE(nav.tabs[tab].lock->ActiveSelf()) << tab;
    EXPECT_TRUE(nav.tabs[NavigationRig::kEvolve].lock->ActiveSelf());
}

TEST_F(HubUnlocks, AStoredCheckEvolveOpensEvolveAndTheBarEndsOnHome) {
    // Stored before the frames of LeaveSplash, so the value is in place by the time the bar opens.
    store->SetString("CheckEvolve", "work");
    LeaveSplash();
    EXPECT_TRUE(navigation->Evolve);
    EXPECT_FALSE(nav.tabs[NavigationRig::kEvolve].lock->ActiveSelf());
    EXPECT_EQ(nav.Selected(), NavigationRig::kHome);
    EXPECT_TRUE(nav.tabs[NavigationRig::kHome].screen->ActiveSelf());
}

TEST_F(HubUnlocks, TheFirstBattleOpensEvolveForTheNextFrames) {
    LeaveSplash();
    // Pressed while locked as a baseline, so the same press working at the end is due to the
    // battle.
    nav.tabs[NavigationRig::kEvolve].click->Click();
    EXPECT_FALSE(nav.tabs[NavigationRig::kEvolve].screen->ActiveSelf()) << "still locked";
    flow->PlayBtn();
    // The flag is not expected at once: the flow gets 0.75 s after the play button, and then the
    // bar one more frame before the tab is tried again.
    Seconds(0.75);
    Frames(1);
    EXPECT_TRUE(navigation->Evolve);
    nav.tabs[NavigationRig::kEvolve].click->Click();
    EXPECT_TRUE(nav.tabs[NavigationRig::kEvolve].screen->ActiveSelf());
}

}  // namespace
