// Keyboard and gamepad focus: the buttons of the front screen in reading
// order, spatial moves with the arrow keys and the d-pad, presses with
// Return / Space / A, and buttons behind an open panel left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui_focus.h"
#include "support/ui_rig.h"

namespace {

using engine::Rect;

struct FocusRig : test::UiRig {
    engine::UiFocus focus{input, ui};
    engine::SystemHandle focusSystem;
    engine::SceneObject& canvas = Canvas();

    FocusRig() { focusSystem = scene.AddSystem(focus); }
    ~FocusRig() { scene.RemoveSystem(focus); }

    void Key(const char* key, const char* held = nullptr) {
        if (held) input.InjectKey(held, true);
        input.InjectKey(key, true);
        Frame();
        input.InjectKey(key, false);
        if (held) input.InjectKey(held, false);
        Frame();
    }
    std::string FocusedName() const {
        return focus.Focused() ? focus.Focused()->Owner().Name() : std::string("none");
    }
};

// A main menu: a row of three tabs at the bottom, two big buttons above, a
// settings button top right.
struct Menu : FocusRig {
    int clicks[6] = {};
    Menu() {
        ButtonAt(canvas, "Settings", {900, 40, 140, 140}, &clicks[0]);
        ButtonAt(canvas, "Play", {240, 1200, 600, 200}, &clicks[1]);
        ButtonAt(canvas, "Maps", {240, 1450, 600, 160}, &clicks[2]);
        ButtonAt(canvas, "Shop", {0, 1740, 360, 180}, &clicks[3]);
        ButtonAt(canvas, "Home", {360, 1750, 360, 170}, &clicks[4]);  // a little lower: still the same row
        ButtonAt(canvas, "Evolve", {720, 1740, 360, 180}, &clicks[5]);
        Frame();
    }
};

TEST(UiFocus, TabWalksTheFrontScreenInReadingOrderAndShiftTabWalksBack) {
    Menu m;
    EXPECT_FALSE(m.focus.RingShown()) << "no ring until a navigation key";
    m.Key("Tab");
    EXPECT_TRUE(m.focus.RingShown());
    std::vector<std::string> order{m.FocusedName()};
    for (int i = 0; i < 6; ++i) {
        m.Key("Tab");
        order.push_back(m.FocusedName());
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"Settings", "Play", "Maps", "Shop", "Home", "Evolve", "Settings"}));
    m.Key("Tab", "Left Shift");
    EXPECT_EQ(m.FocusedName(), "Evolve") << "back past the start wraps to the end";
}

TEST(UiFocus, ArrowsAndTheDpadMoveToTheNearestButtonThatWay) {
    Menu m;
    m.Key("Down");
    EXPECT_EQ(m.FocusedName(), "Settings") << "the first key shows the first button";
    const struct {
        const char* key;
        const char* then;
    } steps[] = {{"Down", "Play"},   {"Down", "Maps"},      {"Down", "Home"},        {"Left", "Shop"},
                 {"Left", "Shop"},   {"Pad Right", "Home"}, {"Pad Right", "Evolve"}, {"Up", "Maps"},
                 {"Pad Up", "Play"}, {"Up", "Settings"},    {"Up", "Settings"}};
    for (const auto& s : steps) {
        m.Key(s.key);
        EXPECT_EQ(m.FocusedName(), s.then) << "after " << s.key;
    }
}

TEST(UiFocus, ReturnSpaceAndPadAPressTheFocusedButtonOnly) {
    Menu m;
    m.Key("Return");
    EXPECT_EQ(m.clicks[0], 0) << "nothing focused, nothing pressed";
    m.Key("Tab");
    m.Key("Tab");  // Play
    m.Key("Return");
    m.Key("Space");
    m.Key("Pad A");
    EXPECT_EQ(m.clicks[1], 3);
    for (int i : {0, 2, 3, 4, 5}) EXPECT_EQ(m.clicks[i], 0) << i;
}

TEST(UiFocus, AnOpenPanelIsTheFrontScreenAndTheButtonsBehindItAreSkipped) {
    Menu m;
    // A settings panel over the upper part of the menu, with its own two switches.
    engine::SceneObject& panel = test::UiRig::Box(m.canvas, "Panel", {100, 300, 880, 1400});
    panel.Add<engine::Image>();
    int sound = 0, close = 0;
    test::UiRig::ButtonAt(panel, "Sound", {140, 500, 300, 120}, &sound);
    test::UiRig::ButtonAt(panel, "Close", {640, 500, 300, 120}, &close);
    m.Frame();
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        m.Key("Tab");
        seen.push_back(m.FocusedName());
    }
    // Play and Maps lie under the panel; the tabs below it and Settings above stay reachable.
    EXPECT_EQ(seen, (std::vector<std::string>{"Settings", "Sound", "Close", "Shop", "Home", "Evolve"}));

    // The panel closes while Close has the focus: the next key finds the menu again.
    m.Key("Tab");
    m.Key("Tab");
    m.Key("Tab");  // Settings, Sound, Close
    ASSERT_EQ(m.FocusedName(), "Close");
    m.Key("Return");
    EXPECT_EQ(close, 1);
    panel.SetActive(false);
    m.Frame();
    EXPECT_FALSE(m.focus.RingShown() && m.FocusedName() == "Close") << "no ring on a hidden button";
    m.Key("Tab");
    EXPECT_EQ(m.FocusedName(), "Settings");
    m.Key("Return");
    EXPECT_EQ(close, 1) << "the hidden button is not pressed again";
}

TEST(UiFocus, SkipsDisabledButtonsHidesOnThePointerAndCanBeSwitchedOff) {
    Menu m;
    m.scene.FindPath("Canvas/Maps")->Get<engine::Button>()->SetInteractable(false);
    m.scene.FindPath("Canvas/Settings")->SetActive(false);
    m.Frame();
    m.Key("Tab");
    m.Key("Tab");
    EXPECT_EQ(m.FocusedName(), "Shop") << "Play, then past the locked Maps";

    m.Tap({10, 10});
    EXPECT_FALSE(m.focus.RingShown()) << "the pointer takes over";
    m.Key("Return");
    EXPECT_EQ(m.clicks[3], 0) << "no press without the ring";

    m.focus.SetNavigationEnabled(false);
    m.Key("Tab");
    EXPECT_FALSE(m.focus.RingShown());
    m.focus.SetNavigationEnabled(true);
    m.Key("Tab");
    EXPECT_TRUE(m.focus.RingShown());
    EXPECT_EQ(m.FocusedName(), "Shop") << "the focus waits where it was";
}

}  // namespace
