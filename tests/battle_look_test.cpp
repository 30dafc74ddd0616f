// The battle's look as shipped: the horde stands out on every floor, tall
// scenery and weapon effects leave the soldier in view, his two bars keep
// apart, and each drone has art of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "menus/fade_in.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "support/game_scene.h"

namespace {

class BattleLook : public test::GameSceneTest {
protected:
    BattleLook() : GameSceneTest(5) {}

    // The function returns a reference, so it cannot leave through an ASSERT. A missing renderer
    // is recorded as a failure and the player's renderer stands in, which lets the rest of the
    // test go on.
    engine::SpriteRenderer& Renderer(engine::SceneObject& o) {
        auto* sr = o.Get<engine::SpriteRenderer>();
        if (!sr) ADD_FAILURE() << o.Path() << " draws nothing";
        return sr ? *sr : *At("World/Player").Get<engine::SpriteRenderer>();
    }
    // A file that cannot be opened gives an empty string. Hull then finds nothing in it, and the
    // caller's ASSERT on an empty hull reports the drone.
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(BattleLook, EveryWalkerOfTheHordeHasAShadowUnderItAndOverTheGround) {
    for (const char* name : {"Zombie", "Monster"}) {
        SCOPED_TRACE(name);
        engine::SceneObject* walker = scene.Template(name);
        ASSERT_NE(walker, nullptr);
        engine::SceneObject* shadow = walker->FindChild("Shadow");
        ASSERT_NE(shadow, nullptr);
        const engine::SpriteRenderer& s = Renderer(*shadow);
        EXPECT_FALSE(s.sprite->IsPlaceholder());
        EXPECT_LT(s.sortingLayer, Renderer(*walker).sortingLayer) << "under the walker";
        EXPECT_GT(s.sortingLayer, 0) << "over the floors and their scenery";
        EXPECT_GT(s.sprite->WorldSize().x * shadow->LocalScale().x, 0.8f) << "wider than the feet";
    }
    EXPECT_TRUE(assets.Errors().empty()) << assets.Errors().front();
}

TEST_F(BattleLook, JungleCrownsAreDrawnOverTheWalkersAndLetThemShowThrough) {
    // The higher of the two layers is the one to beat: a crown above it is drawn over both the
    // zombie and the player.
    const int walkers =
        std::max(Renderer(*scene.Template("Zombie")).sortingLayer, Renderer(At("World/Player")).sortingLayer);
    engine::SceneObject* jungle = scene.Template("Jungle");
    ASSERT_NE(jungle, nullptr);
    int crowns = 0;
    for (size_t i = 0; i < jungle->ChildCount(); ++i) {
        engine::SceneObject& o = *jungle->Child(i);
        auto* sr = o.Get<engine::SpriteRenderer>();
        // Children that draw nothing, or something other than a palm, are passed over. The count
        // checked at the end keeps the test from passing when no palm was found.
        if (!sr || sr->sprite->Name() != "palm_tree") continue;
        ++crowns;
        EXPECT_GT(sr->sortingLayer, walkers) << o.Name();
        EXPECT_LT(sr->color.a, 0.9f) << o.Name();
        EXPECT_GT(sr->color.a, 0.6f) << o.Name() << " still a tree";
    }
    EXPECT_GT(crowns, 0);
}

TEST_F(BattleLook, EffectsAroundTheSoldierAreSeeThrough) {
    for (const char* name : {"ProtectorRing", "FireCupFlame", "GaseFlame"}) {
        SCOPED_TRACE(name);
        engine::SceneObject* effect = scene.Template(name);
        ASSERT_NE(effect, nullptr);
        EXPECT_LE(Renderer(*effect).color.a, 0.8f);
        EXPECT_GE(Renderer(*effect).color.a, 0.4f) << "still there to see";
    }
}

TEST_F(BattleLook, TheReloadBarRidesUnderTheHealthBarWithoutTouchingIt) {
    engine::SceneObject& health = At("Canvas/GamePlay/Health");
    engine::SceneObject& reload = At("Canvas/GamePlay/Health/ReloadFrame");
    EXPECT_EQ(At("Canvas/GamePlay/Health/ReloadBar").Parent(), &health) << "they move together";
    health.SetActive(true);
    At("Canvas/GamePlay").SetActive(true);
    At("Canvas").SetActive(true);
    const engine::Rect h =
        At("Canvas/GamePlay/Health/HealthFrame").Get<engine::RectTransform>()->CanvasRect();
    const engine::Rect r = reload.Get<engine::RectTransform>()->CanvasRect();
    EXPECT_FALSE(h.Overlaps(r));
    // Canvas y grows downwards, so a top edge beyond the other bar's bottom edge means that this
    // bar lies lower.
    EXPECT_GT(r.y, h.Bottom()) << "the reload bar is the lower one";
}

// The hull of a drone's drawing: the first filled shape with the thick
// outline, up to its colours.
std::string Hull(const std::string& svg) {
    // From each thick stroke attribute the search goes back to the start of its element and on to
    // its end. What is returned stops before the fill attribute, so a path with its points, then a
    // fill, then the stroke yields only the path and its points.
    for (size_t at = svg.find("stroke-width=\"4\""); at != std::string::npos;
         at = svg.find("stroke-width=\"4\"", at + 1)) {
        const size_t begin = svg.rfind('<', at), end = svg.find('>', at);
        const std::string element = svg.substr(begin, end - begin);
        // An unfilled element is skipped and the search moves on. If the chosen one has no fill
        // attribute at all, find gives npos and substr keeps the whole element.
        if (element.find("fill=\"none\"") == std::string::npos)
            return element.substr(0, element.find(" fill="));
    }
    return "";
}

TEST_F(BattleLook, EachDroneHasArtOfItsOwnAsOnItsCard) {
    // Shapes, not colours, tell them apart at a glance: each hull is its own.
    std::set<std::string> hulls;
    for (const char* name : {"DroneA", "DroneB", "DroneC"}) {
        SCOPED_TRACE(name);
        const engine::SpriteRenderer& sr = Renderer(At(std::string("World/Arsenal/DroneContainer/") + name));
        EXPECT_FALSE(sr.sprite->IsPlaceholder());
        const std::string hull = Hull(Read(HF_SOURCE_DIR "/content/art/" + sr.sprite->Name() + ".svg"));
        ASSERT_FALSE(hull.empty());
        hulls.insert(hull);
    }
    // The set drops duplicates, so two drones that differ only in their fill would leave two
    // entries and fail here.
    EXPECT_EQ(hulls.size(), 3u);
}

TEST(FadeIn, HoldsClearThenFadesToItsOwnColoursAndKeepsThemWhenHiddenHalfWay) {
    engine::Scene scene;
    engine::SceneObject& screen = scene.Create("Finish");
    // The screen is hidden before the component goes on, so the fade begins at the SetActive(true)
    // below, with its settings and the panel already in place.
    screen.SetActive(false);
    game::FadeIn& fade = screen.Add<game::FadeIn>();
    fade.Hold = 0.4f;
    fade.Seconds = 0.4f;
    engine::Image& panel = scene.Create("Panel", &screen).Add<engine::Image>();
    panel.color = {0.2f, 0.4f, 0.6f, 0.8f};
    struct Step {
        int frames;  // of 0.1 s
        float alpha;
    };
    screen.SetActive(true);
    EXPECT_EQ(panel.color.a, 0.0f);
    // Alpha follows the total time since the screen was shown. After 4 frames the 0.4 s hold has
    // just ended, so it is 0; 2 more are half of the 0.4 s fade, 0.5 x 0.8 = 0.4; 2 more reach
    // 0.8, and the last 3 must not overshoot.
    for (const Step step : {Step{4, 0.0f}, Step{2, 0.4f}, Step{2, 0.8f}, Step{3, 0.8f}}) {
        for (int i = 0; i < step.frames; ++i) scene.RunFrame(0.1);
        EXPECT_NEAR(panel.color.a, step.alpha, 1e-4f) << "after " << step.frames << " more frames";
    }
    EXPECT_EQ(panel.color.r, 0.2f);
    // shown again and hidden half way: it keeps its own colours while hidden
    screen.SetActive(false);
    screen.SetActive(true);
    // Six frames are 0.6 s, the hold of 0.4 s and half of the fade, so being shown again has to
    // restart the hold from zero.
    for (int i = 0; i < 6; ++i) scene.RunFrame(0.1);
    EXPECT_NEAR(panel.color.a, 0.4f, 1e-4f);
    screen.SetActive(false);
    // No frame runs between the hiding and these checks: the deactivation itself has to put the
    // colour back.
    EXPECT_EQ(panel.color.a, 0.8f);
    EXPECT_EQ(fade.Shown(), 1.0f);
}

}  // namespace
