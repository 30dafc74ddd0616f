// The menu backdrop: the drifting pattern and the decorations added at
// their rhythm.
#include <gtest/gtest.h>

#include <vector>

#include "menus/infinity_manager.h"
#include "menus/transform_face.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_image.h"

namespace {

// The offset is speed times time. The first case goes from x 0.25 to 1.25, past a full tile, and
// the second takes y from 0.5 down to -0.5; a wrapped value would miss both.
TEST(Backdrop, ThePatternDriftsAtItsSpeedWithoutWrapping) {
    struct Case {
        float vx, vy;
        double seconds;
        float dx, dy;
    };
    for (const Case c : {Case{0.1f, 0.0f, 10.0, 1.0f, 0.0f}, Case{0.05f, -0.02f, 50.0, 2.5f, -1.0f}}) {
        engine::Scene scene;
        engine::SceneObject& o = scene.Create("Backdrop");
        engine::RawImage& image = o.Add<engine::RawImage>();
        image.SetUvRect({0.25f, 0.5f, 2.0f, 3.0f});
        game::transformFace& face = o.Add<game::transformFace>();
        face.ValueX = c.vx;
        face.ValueY = c.vy;
        // Fifty frames of 0.02 s make a second, so 10 s is 500 frames. Adding 0.5 before the cast
        // rounds to the nearest whole frame.
        const int frames = static_cast<int>(c.seconds * 50.0 + 0.5);
        for (int i = 0; i < frames; ++i) scene.RunFrame(0.02);
        const engine::Rect uv = image.UvRect();
        EXPECT_NEAR(uv.x, 0.25f + c.dx, 1e-3f);
        EXPECT_NEAR(uv.y, 0.5f + c.dy, 1e-3f);
        // Only the offset moves. The size is compared exactly, since it must not be touched at
        // all.
        EXPECT_EQ(uv.width, 2.0f);
        EXPECT_EQ(uv.height, 3.0f);
    }
}

class Decorations : public ::testing::Test {
protected:
    void SetUp() override {
        scene.BeginConstruction();
        face = &scene.CreateTemplate("Face");
        engine::SceneObject& backdrop = scene.Create("Backdrop");
        pos = &scene.Create("Pos1", &backdrop);
        // Position comes from this object and rotation from the spawner. The two are given
        // different values so the test can tell where a copy took each from.
        pos->SetPosition({3, -2, 0});
        spawner = &scene.Create("Spawner");
        spawner->SetRotation(30.0f);
        game::InfinityManager& m = spawner->Add<game::InfinityManager>();
        m.Face = face;
        m.Pos1 = pos;
        std::vector<engine::SceneObject*> roots(scene.Roots().begin(), scene.Roots().end());
        scene.EndConstruction(roots);
    }
    // Copies under Pos1 at each whole second from now, for `seconds`.
    std::vector<size_t> CountEachSecond(int seconds) {
        std::vector<size_t> counts;
        for (int s = 0; s < seconds; ++s) {
            // 50 frames of 0.02 s are one second, so entry s - 1 holds the count after s seconds.
            for (int f = 0; f < 50; ++f) scene.RunFrame(0.02);
            counts.push_back(pos->ChildCount());
        }
        return counts;
    }

    engine::Scene scene;
    engine::SceneObject *face{}, *pos{}, *spawner{};
};

TEST_F(Decorations, TheFirstCopyComesAt14SecondsThenOneEvery94) {
    const std::vector<size_t> counts = CountEachSecond(205);
    for (int s = 1; s <= 205; ++s) {
        // Copies are due at 14 s, 14 + 94 = 108 s and 108 + 94 = 202 s. The run lasts 205 s so as
        // to take in the third.
        const size_t expected = s <= 14 ? 0 : s <= 108 ? 1 : s <= 202 ? 2 : 3;
        // At the second itself the copy may land a frame later.
        if (s == 14 || s == 108 || s == 202) continue;
        EXPECT_EQ(counts[s - 1], expected) << "after " << s << " s";
    }
    ASSERT_GE(pos->ChildCount(), 1u);
    engine::SceneObject* copy = pos->Child(0);
    EXPECT_EQ(copy->Name(), "Face(Clone)");
    EXPECT_NEAR(copy->Position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(copy->Position().y, -2.0f, 1e-4f);
    EXPECT_NEAR(copy->Rotation(), 30.0f, 1e-3f);
}

TEST_F(Decorations, SwitchedOffTheRhythmStopsAndDoesNotStartAgain) {
    // Stops at 10 s, four seconds short of the first copy, so the count is still zero when the
    // spawner goes off.
    CountEachSecond(10);
    spawner->SetActive(false);
    CountEachSecond(10);
    spawner->SetActive(true);
    // 120 s is far longer than the 14 s a restarted rhythm would need, and copies add up under
    // Pos1, so checking the last count covers the whole stretch.
    const std::vector<size_t> counts = CountEachSecond(120);
    EXPECT_EQ(counts.back(), 0u);
}

}  // namespace
