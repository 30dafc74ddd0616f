// What the player walks into: zone borders kick the spawners, diamond touches
// raise the stored level progress once a frame, enemy touches leave blood.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/prefs.h"
#include "support/loot_fixture.h"

namespace {

using engine::Vec3;
using Zones = test::LootFixture;

Vec3 Plus(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// Live loops of one spawner by name.
int Loops(engine::Scene& scene, const game::SpawenManager& s, std::string_view name) {
    int n = 0;
    for (const engine::RoutineId id : s.Routines())
        n += scene.Routines().IsAlive(id) && scene.Routines().Name(id) == name;
    return n;
}

class ZoneKicks : public Zones {
protected:
    // A battle whose two spawners stand switched off, with their container on.
    void QuietSpawners() {
        QuietBattle();
        for (game::SpawenManager* s : spawners) s->SetEnabled(false);
        container->SetActive(true);
        Frames(2);
        for (game::SpawenManager* s : spawners) base.push_back(Loops(scene, *s, "SpaweningManager"));
    }
    // Emission loops gained since QuietSpawners.
    int Extra(int i) { return Loops(scene, *spawners[i], "SpaweningManager") - base[i]; }
    std::vector<int> base;
};

struct BorderCase {
    const char* tag;
    bool enter;
    int zombieLoops;
    int monsterLoops;
};
class ZoneBorders : public ZoneKicks, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(ZoneBorders, CrossingAZoneBorderWakesItsOwnSpawnerForOneFrame) {
    const BorderCase& c = GetParam();
    {
        QuietSpawners();
        const int restBase[2] = {Loops(scene, *spawners[0], "stopSpawning"),
                                 Loops(scene, *spawners[1], "stopSpawning")};
        if (c.enter)
            Touch(*player, c.tag);
        else
            Leave(*player, c.tag);
        // At the end of the next frame the spawner is switched on ...
        Frames(1);
        EXPECT_EQ(spawners[0]->Enabled(), c.zombieLoops > 0);
        EXPECT_EQ(spawners[1]->Enabled(), c.monsterLoops > 0);
        // ... and in the frame after that off again, its new loops going on.
        Frames(1);
        EXPECT_FALSE(spawners[0]->Enabled());
        EXPECT_FALSE(spawners[1]->Enabled());
        Frames(3);
        EXPECT_EQ(Extra(0), c.zombieLoops);
        EXPECT_EQ(Extra(1), c.monsterLoops);
        EXPECT_EQ(Loops(scene, *spawners[0], "stopSpawning") - restBase[0], c.zombieLoops);
        EXPECT_EQ(Loops(scene, *spawners[1], "stopSpawning") - restBase[1], c.monsterLoops);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tags, ZoneBorders,
    ::testing::Values(BorderCase{"ZoneZombie", true, 1, 0}, BorderCase{"ZoneZombie", false, 1, 0},
                      BorderCase{"ZoneMonsters", true, 0, 1}, BorderCase{"ZoneMonsters", false, 0, 1},
                      BorderCase{"Enemy", true, 0, 0}, BorderCase{"Diamond", false, 0, 0},
                      BorderCase{"RoadDetections", true, 0, 0}));

// The player walks into a real zone and out again: two kicks, two more pairs
// of loops; a spawner that was already on gains nothing but is switched off.
TEST_F(ZoneKicks, WalkingThroughAZoneWakesItsSpawnerOnTheWayInAndOut) {
    QuietSpawners();
    engine::SceneObject& zone = Obj("Zone");
    zone.SetTag("ZoneZombie");
    const Vec3 outside = player->Position();
    zone.SetPosition(Plus(outside, {0, 6, 0}));
    auto& box = zone.Add<engine::BoxCollider>();
    box.SetTrigger(true);
    box.SetSize({20, 2});
    Frames(2);
    EXPECT_EQ(Extra(0), 0);
    player->SetPosition(Plus(outside, {0, 6, 0}));
    Frames(6);
    EXPECT_EQ(Extra(0), 1);
    player->SetPosition(Plus(outside, {0, 12, 0}));
    Frames(6);
    EXPECT_EQ(Extra(0), 2);
    EXPECT_EQ(Extra(1), 0);
    EXPECT_FALSE(spawners[0]->Enabled());

    spawners[1]->SetEnabled(true);
    Frames(2);
    const int monsters = Loops(scene, *spawners[1], "SpaweningManager");
    Touch(*player, "ZoneMonsters");
    Frames(4);
    EXPECT_EQ(Loops(scene, *spawners[1], "SpaweningManager"), monsters);
    EXPECT_FALSE(spawners[1]->Enabled());
}

// ---------------------------------------------------------------- score

// Each frame with at least one new diamond touch adds 0.005, in single
// precision, and stores the sum under "Score".
class ScoreFrames : public Zones, public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(ScoreFrames, DiamondTouchesRaiseTheStoredLevelProgressOnceAFrame) {
    const struct { std::vector<int> touchesPerFrame; } c{GetParam()};
    {
        float expected = 0.0f;
        QuietBattle();
        counters->LevelLevel = 0.0f;
        for (const int touches : c.touchesPerFrame) {
            for (int t = 0; t < touches; ++t) Touch(*player, "Diamond");
            Frames(1);
            if (touches > 0) expected += 0.005f;
            EXPECT_FALSE(contacts->Stop);
            EXPECT_EQ(counters->LevelLevel, expected);
        }
        if (expected > 0.0f) {
            EXPECT_EQ(store->GetFloat("Score"), expected);
        }
        Frames(3);
        EXPECT_EQ(counters->LevelLevel, expected);
    }
}

// Touches per frame.
INSTANTIATE_TEST_SUITE_P(Touches, ScoreFrames,
                         ::testing::Values(std::vector<int>{1}, std::vector<int>{2}, std::vector<int>{5},
                                           std::vector<int>{1, 0, 1}, std::vector<int>{3, 3, 0, 0, 1},
                                           std::vector<int>{0, 0}));

// 200 additions of 0.005 stay just under 1; the 201st fills the bar and the
// counters raise the level, store "Score" 0 and "currentScore".
struct LevelCase {
    int frames;
    int level;
};
class LevelUp : public Zones, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelUp, TheTwoHundredAndFirstDiamondFrameRaisesTheLevel) {
    const LevelCase& c = GetParam();
    {
        store->SetInt("currentScore", 3);
        QuietBattle();
        ASSERT_EQ(counters->LevelInt, 3);
        float sum = 0.0f;
        for (int i = 0; i < c.frames; ++i) {
            Touch(*player, "Diamond");
            Touch(*player, "Diamond");
            Frames(1);
            sum += 0.005f;
        }
        Frames(1);  // the counters see the last addition
        if (c.level == 0) {
            EXPECT_LT(sum, 1.0f);
            EXPECT_EQ(counters->LevelLevel, sum);
            EXPECT_EQ(counters->BarLevel->FillAmount(), sum);
            EXPECT_EQ(store->GetFloat("Score"), sum);
            EXPECT_EQ(counters->LevelInt, 3);
            EXPECT_EQ(store->GetInt("currentScore"), 3);
        } else {
            EXPECT_GE(sum, 1.0f);
            EXPECT_EQ(counters->LevelLevel, 0.0f);
            EXPECT_EQ(store->GetFloat("Score"), 0.0f);
            EXPECT_EQ(counters->LevelInt, 4);
            EXPECT_EQ(store->GetInt("currentScore"), 4);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, LevelUp,
                         ::testing::Values(LevelCase{199, 0}, LevelCase{200, 0}, LevelCase{201, 1}));

struct StoredCase {
    float stored;
    int diamondFrames;
    int level;
    float left;
};
class StoredProgress : public Zones, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredProgress, StoredProgressAndDiamondFramesRaiseTheLevelWhenTheBarIsFull) {
    const StoredCase& c = GetParam();
    {
        store->SetFloat("Score", c.stored);
        QuietBattle();
        for (int i = 0; i < c.diamondFrames; ++i) {
            Touch(*player, "Diamond");
            Frames(1);
        }
        Frames(1);
        EXPECT_EQ(counters->LevelInt, c.level);
        EXPECT_EQ(counters->LevelLevel, c.left);
        EXPECT_EQ(store->GetFloat("Score"), c.left);
        if (c.level > 0) {
            EXPECT_EQ(store->GetInt("currentScore"), c.level);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scores, StoredProgress,
                         ::testing::Values(StoredCase{0.995f, 1, 1, 0.0f},
                                           StoredCase{0.99f, 1, 0, 0.99f + 0.005f},
                                           StoredCase{0.99f, 2, 1, 0.0f}, StoredCase{1.7f, 0, 1, 0.0f}));

// The detection ring has its own body: a diamond inside it but off the
// player wakes the diamond and is no touch of the player's.
TEST_F(Zones, TheRingsTouchesAreNotThePlayers) {
    QuietBattle();
    engine::SceneObject& o = Drop(*blueDiamond, Plus(player->Position(), {0.0f, -2.0f, 0.0f}));
    int frames = 0;
    while (!o.Get<game::Diamond>()->FollowPlayer && frames++ < 10) Frames(1);
    EXPECT_TRUE(o.Get<game::Diamond>()->FollowPlayer);
    EXPECT_EQ(counters->LevelLevel, 0.0f);
    EXPECT_EQ(hub->ValureLevel, 0.0f);
    // Pushed up onto the player: then it is his touch, once.
    Seconds(2.0);
    EXPECT_EQ(hub->ValureLevel, 0.15f);
    EXPECT_EQ(counters->LevelLevel, 0.005f);
    EXPECT_EQ(store->GetFloat("Score"), 0.005f);
}

// ---------------------------------------------------------------- blood

TEST_F(Zones, EachNewEnemyTouchLeavesOneBloodSplashOnThePlayer) {
    const int touches[] = {1, 2, 4};
    QuietBattle();
    size_t expected = 0;
    for (const int n : touches) {
        SCOPED_TRACE(::testing::Message() << n << " touches");
        for (int i = 0; i < n; ++i) Touch(*player, "Enemy");
        expected += static_cast<size_t>(n);
        EXPECT_EQ(ClonesOf("PlayerBlood"), expected);
        for (engine::SceneObject* b : scene.FindAll("PlayerBlood(Clone)")) {
            EXPECT_EQ(b->Parent(), player);
            EXPECT_EQ(b->Position(), player->Position());
        }
        Frames(1);
    }
    Touch(*player, "Diamond");
    Touch(*player, "ZoneZombie");
    EXPECT_EQ(ClonesOf("PlayerBlood"), expected);
    Seconds(0.7);
    EXPECT_EQ(ClonesOf("PlayerBlood"), 0u);
}

TEST_F(Zones, AnEnemyThatWalksIntoThePlayerBloodsHimOnce) {
    QuietBattle();
    Zombie(Plus(player->Position(), {2.0f, 0.0f, 0.0f}));
    int frames = 0;
    while (ClonesOf("PlayerBlood") == 0 && frames++ < 180) Frames(1);
    ASSERT_EQ(ClonesOf("PlayerBlood"), 1u);
    Seconds(0.5);
    EXPECT_EQ(ClonesOf("PlayerBlood"), 1u);
}

}  // namespace
