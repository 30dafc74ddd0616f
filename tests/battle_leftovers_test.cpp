// The sweep of what a battle left outside its level.
#include <gtest/gtest.h>

#include "battle/battle_leftovers.h"
#include "platform/core/scene.h"

namespace {

TEST(BattleLeftovers, TheSweepEmptiesTheContainersAndTakesTheLooseClonesOnly) {
    engine::Scene scene;
    engine::SceneObject& rockets = scene.Create("RocketContainer");
    engine::SceneObject& bolts = scene.Create("Bolts");
    engine::SceneObject& untouched = scene.Create("Arsenal");
    engine::SceneObject& ui = scene.Create("UI");
    auto& leftovers = ui.Add<game::BattleLeftovers>();
    leftovers.Containers = {&rockets, &bolts, nullptr};  // an unbound entry is skipped

    engine::SceneObject& diamondTemplate = scene.CreateTemplate("BlueDiamond");
    for (int i = 0; i < 3; ++i) scene.Create("Rocket(Clone)", &rockets);
    scene.Create("Bolt(Clone)", &bolts).SetActive(false);  // inactive ones go too
    // A child of a container that is not in the list has to survive, which shows that the sweep
    // empties only what Containers names.
    scene.Create("Drone", &untouched);
    // Refs are held because they test false once their object is destroyed, where a plain pointer
    // would dangle. Of these two top-level objects only the clone of a template may go.
    const engine::Ref<engine::SceneObject> loose(&scene.Clone(diamondTemplate, {1, 2, 0}, 0.0f));
    const engine::Ref<engine::SceneObject> placed(&scene.Create("GameManager"));
    scene.RunFrame(0.02);

    // Both sweeps run before the next frame, so the second meets whatever the first has already
    // dealt with.
    leftovers.Sweep();
    leftovers.Sweep();  // twice changes nothing more
    scene.RunFrame(0.02);
    EXPECT_EQ(rockets.ChildCount(), 0u);
    EXPECT_EQ(bolts.ChildCount(), 0u);
    EXPECT_EQ(untouched.ChildCount(), 1u);
    EXPECT_FALSE(loose);
    EXPECT_TRUE(placed);
    EXPECT_NE(scene.Find("UI"), nullptr);
}

}  // namespace
