// The click of the buttons: every press of the player, by pointer or by the
// keyboard's focus, plays the click once; presses on a locked button and
// clicks invoked by code make no sound.
#include <gtest/gtest.h>

#include "menus/button_clicks.h"
#include "platform/audio/audio.h"
#include "platform/ui/ui_focus.h"
#include "support/ui_rig.h"

namespace {

TEST(ButtonClicks, EveryPressOfThePlayerClicksOnce) {
    test::UiRig rig;
    engine::UiFocus focus{rig.input, rig.ui};
    const engine::SystemHandle focusSystem = rig.scene.AddSystem(focus);
    engine::SceneObject& canvas = rig.Canvas();
    int presses = 0;
    engine::Button& play = test::UiRig::ButtonAt(canvas, "Play", {100, 100, 300, 200}, &presses);
    engine::Button& locked = test::UiRig::ButtonAt(canvas, "Locked", {100, 600, 300, 200}, &presses);
    locked.SetInteractable(false);
    int clicks = 0;
    engine::SceneObject& sound = rig.scene.Create("ClickSound");
    sound.Add<game::ButtonClicks>();
    const int counter = rig.ui.AddClickObserver([&](engine::Button&) { ++clicks; });
    rig.Frame();

    rig.Tap({250, 200});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, 1);
    rig.Tap({250, 700});
    EXPECT_EQ(clicks, 1) << "a locked button makes no sound";
    play.Click();
    EXPECT_EQ(clicks, 1) << "a click invoked by code is not the player's";

    rig.input.InjectKey("Tab", true);
    rig.Frame();
    rig.input.InjectKey("Tab", false);
    rig.input.InjectKey("Return", true);
    rig.Frame();
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(clicks, 2) << "the keyboard's press clicks too";

    rig.ui.RemoveClickObserver(counter);
    rig.scene.RemoveSystem(focus);
}

}  // namespace
