// Spawners, the spawn controller, the level's anchor and the enemies' own
// behaviour: chase, touch, kill, blood, diamond drop, clearing and freezing;
// and the battle content that ships them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "game_types.h"
#include "platform/core/scene_file.h"
#include "platform/render/assets.h"
#include "platform/render/presentation.h"
#include "platform/ui/ui_types.h"
#include "support/enemies_fixture.h"

namespace {

using Enemies = test::EnemiesFixture;

// Runs frames until the game time has reached `t` (seconds since the start).
void RunUntil(engine::Scene& scene, double t) {
    while (scene.Time().time + 1e-9 < t) scene.RunFrame(1.0 / 60.0);
}

// ---------------------------------------------------------------- spawners

TEST_F(Enemies, OnePairOfLoopsEmitsTwoBurstsOfTwoThenRests) {
    // The zombie spawner on its own: its enable starts one pair of loops.
    spawnControl->SetEnabled(false);
    container->SetActive(true);
    spawners[1]->Owner().SetActive(false);
    const double start = scene.Time().time;
    struct Check {
        double at;       // seconds after the start
        size_t emitted;  // enemies so far
    };
    const Check table[] = {
        {0.05, 2},   // the first burst, at the end of the first frame
        {0.85, 2},   //
        {0.95, 4},   // the second, 0.9 s later
        {1.85, 4},   // the rest began at 1 s: the third burst never comes
        {10.9, 4},   //
        {11.1, 6},   // 10 s of rest are over
        {11.85, 6},  //
        {12.0, 8},   // and its second burst
        {20.0, 8},   // eight in the first twenty seconds
    };
    for (const Check& c : table) {
        RunUntil(scene, start + c.at);
        EXPECT_EQ(ClonesOf("Zombie"), c.emitted) << "at " << c.at << " s";
    }
    EXPECT_TRUE(spawners[0]->ManagerPose);  // the second rest, until about 22 s
}

TEST_F(Enemies, ABurstPlacesOneEnemyAtEachEmissionPointSpreadAlongItsAxis) {
    // Many emission loops at once: each emits one burst at the end of the frame.
    spawnControl->SetEnabled(false);
    container->SetActive(true);
    spawners[1]->Owner().SetActive(false);
    game::SpawenManager& spawner = *spawners[0];
    hub->SpeedEnemy = 0.0f;      // they stay where they appear
    scene.RunFrame(1.0 / 60.0);  // MakeIt
    for (int i = 0; i < 300; ++i) spawner.StartRoutine("SpaweningManager", spawner.SpaweningManager());
    scene.RunFrame(1.0 / 60.0);
    std::set<int> vertical, horizontal;
    int atOne = 0, atTwo = 0;
    for (engine::SceneObject* e : scene.FindAll("Zombie(Clone)")) {
        const engine::Vec3 p = e->Position();
        if (p.x == -9.0f) {
            ++atOne;
            vertical.insert(static_cast<int>(p.y));
            EXPECT_EQ(p.y, std::round(p.y));
        } else {
            ++atTwo;
            EXPECT_EQ(p.y, 12.0f);
            horizontal.insert(static_cast<int>(p.x));
        }
    }
    EXPECT_EQ(atOne, atTwo);
    const std::set<int> expected{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4};  // never 5
    EXPECT_EQ(vertical, expected);
    EXPECT_EQ(horizontal, expected);
}

TEST_F(Enemies, ASpawnerWhoseFrameHookHasNotRunEmitsNothingAndRetries) {
    game::SpawenManager& spawner = *spawners[0];
    spawner.SetEnabled(false);  // no frame hook, no enable
    spawners[1]->Owner().SetActive(false);
    container->SetActive(true);
    spawnControl->SetEnabled(false);
    spawner.StartRoutine("SpaweningManager", spawner.SpaweningManager());
    spawner.StartRoutine("stopSpawning", spawner.stopSpawning());
    Seconds(2.0);
    EXPECT_FALSE(spawner.MakeIt);
    EXPECT_FALSE(spawner.ManagerPose);
    EXPECT_EQ(ClonesOf("Zombie"), 0u);
    spawner.SetEnabled(true);  // its enable adds a pair; the retrying pair emits too
    Frames(1);
    EXPECT_EQ(ClonesOf("Zombie"), 4u);
}

// Whatever the last battle left in the spawners (a rest cut short, a spawner
// switched off by a freeze or a zone), the next level emits as the first did.
TEST_F(Enemies, EveryLevelStartsItsSpawnersAfresh) {
    // The enemies of a level leave with it, so what is there soon after the
    // start is what the level's first bursts emitted.
    auto firstBursts = [&] {
        StartBattle();
        Seconds(0.3);
        return ClonesOf("Zombie") + ClonesOf("Monster");
    };
    const size_t first = firstBursts();
    EXPECT_EQ(first, 8u);  // two spawners, two pairs of loops each, two enemies a burst
    Seconds(4.0);
    ASSERT_TRUE(spawners[0]->ManagerPose);  // resting
    flow->Pause();
    spawners[1]->SetEnabled(false);  // as a zone kick leaves it
    flow->BackBtn();
    Seconds(1.0);
    ASSERT_EQ(ClonesOf("Zombie") + ClonesOf("Monster"), 0u);
    EXPECT_EQ(firstBursts(), first);
    for (game::SpawenManager* s : spawners) {
        EXPECT_TRUE(s->Enabled());
        EXPECT_FALSE(s->ManagerPose);
    }
}

// A freeze switches the zombie spawner off and its unfreeze on again, without
// another pair of loops: pausing does not make the horde grow.
TEST_F(Enemies, AnUnfreezeSwitchesTheSpawnerOnAgainAndAddsNoLoops) {
    hub->Spawner = spawners[0];  // as in the game scene: the zombie spawner
    StartBattle();
    Frames(2);
    game::SpawenManager& zombies = *spawners[0];
    for (int i = 0; i < 3; ++i) {
        flow->Pause();
        EXPECT_FALSE(zombies.Enabled());
        size_t loops = zombies.Routines().size();
        flow->Resume();
        EXPECT_TRUE(zombies.Enabled());
        EXPECT_EQ(zombies.Routines().size(), loops);
        hub->ValureLevel = 50.0f;
        Frames(1);
        EXPECT_FALSE(zombies.Enabled());
        loops = zombies.Routines().size();
        hub->FirstCont();
        EXPECT_TRUE(zombies.Enabled());
        EXPECT_EQ(zombies.Routines().size(), loops);
        Seconds(0.6);  // the level bar is live again
    }
    // A zone's kick of a switched-off spawner still adds its pair.
    zombies.SetEnabled(false);
    const size_t loops = zombies.Routines().size();
    zombies.SetEnabled(true);
    EXPECT_EQ(zombies.Routines().size(), loops + 2);
}

TEST_F(Enemies, ADisabledSpawnerGoesOnEmittingAndTheHubFreezesTheNewEnemies) {
    StartBattle();  // the controller switches the container on and starts the loops
    Frames(2);
    const size_t first = ClonesOf("Zombie");
    EXPECT_GT(first, 0u);
    flow->Pause();
    for (game::SpawenManager* s : spawners) s->SetEnabled(false);
    Seconds(1.0);
    EXPECT_GT(ClonesOf("Zombie"), first);
    Frames(1);
    for (engine::SceneObject* e : LiveEnemies()) EXPECT_FALSE(e->Get<game::EnemyManager>()->Enabled());
}

TEST_F(Enemies, TheControllerFollowsMapReadyAndStartsTheLoopsOncePerLevel) {
    Frames(2);
    EXPECT_FALSE(container->ActiveSelf());
    EXPECT_TRUE(spawnControl->CheckWork);
    StartBattle();
    EXPECT_TRUE(flow->MapReady);
    EXPECT_TRUE(container->ActiveSelf());
    EXPECT_FALSE(spawnControl->CheckWork);
    // Each spawner has the pair of its own enable and the pair the controller began.
    for (game::SpawenManager* s : spawners) {
        int loops = 0;
        for (const engine::RoutineId id : s->Routines())
            loops += scene.Routines().Name(id) == "SpaweningManager" ||
                     scene.Routines().Name(id) == "stopSpawning";
        EXPECT_GE(loops, 2);
    }
    EXPECT_GT(ClonesOf("Zombie"), 0u);

    // Back to the menu: the container is off in the same or the next frame and nothing emits again.
    flow->BackBtn();
    Frames(1);
    EXPECT_FALSE(container->ActiveSelf());
    EXPECT_TRUE(spawnControl->CheckWork);
    Seconds(1.5);
    EXPECT_EQ(ClonesOf("Zombie"), 0u);  // gone with the level, destroyed themselves, or never emitted
    Seconds(12.0);
    EXPECT_EQ(ClonesOf("Zombie"), 0u);
}

TEST_F(Enemies, KeepingGameResumesTheBattleEveryFrame) {
    StartBattle();
    spawnControl->StartGame();
    flow->Pause();
    Frames(1);
    EXPECT_TRUE(hub->AvailabelWeapon);
    EXPECT_TRUE(clock->timerIsRunning);
    spawnControl->StopPause();
    flow->Pause();
    Frames(1);
    EXPECT_FALSE(hub->AvailabelWeapon);
}

TEST_F(Enemies, TheLevelsAnchorBecomesTheParentOfEveryEnemy) {
    StartBattle();
    engine::SceneObject* level = levelParent->FindChild("Arena(Clone)");
    ASSERT_NE(level, nullptr);
    engine::SceneObject* anchor = level->FindChild("Enemies");
    ASSERT_NE(anchor, nullptr);
    EXPECT_TRUE(anchor->Get<game::LocalisationPresent>()->Check);
    for (game::SpawenManager* s : spawners) EXPECT_EQ(s->SpawenLocalisation.Get(), anchor);
    Seconds(1.0);
    const auto enemies = LiveEnemies();
    ASSERT_GE(enemies.size(), 8u);  // two spawners, two pairs each, two bursts
    for (engine::SceneObject* e : enemies) {
        EXPECT_EQ(e->Parent(), anchor);
        // the world place of the emission is kept under the moved level (x = 5)
        EXPECT_LE(std::abs(e->Position().x), 9.0f + 0.5f);
    }
    // The level leaves and its enemies with it.
    flow->BackBtn();
    Frames(1);
    EXPECT_TRUE(LiveEnemies().empty());
}

// ---------------------------------------------------------------- chase

TEST_F(Enemies, AnEnemyStepsAtTheHubsSpeedAndSnapsOntoThePlayerWithinOneStep) {
    QuietBattle();
    player->Get<engine::CircleCollider>()->SetEnabled(false);  // no touching: the step alone
    hub->SpeedEnemy = 3.0f;
    const float step = 3.0f / 60.0f;
    struct Case {
        const char* what;
        engine::Vec3 enemy, player;
        engine::Vec3 expected;
        bool flipped;
    };
    const Case table[] = {
        {"far to the right", {4, 0, 0}, {0, 0, 0}, {4 - step, 0, 0}, true},
        {"far to the left", {-4, 0, 0}, {0, 0, 0}, {-4 + step, 0, 0}, false},
        {"straight below", {1, -6, 0}, {1, 0, 0}, {1, -6 + step, 0}, false},
        {"closer than one step", {0.01f, 0.02f, 0}, {0, 0, 0}, {0, 0, 0}, false},
        {"on the player", {2, 2, 0}, {2, 2, 0}, {2, 2, 0}, false},
        {"off the plane", {0, 3, 2}, {0, 0, 0}, {0, 3 - step, 0}, false},
    };
    for (const Case& c : table) {
        player->SetPosition(c.player);
        engine::SceneObject& e = Zombie(c.enemy);
        scene.RunFrame(1.0 / 60.0);  // first frame: the look-ups
        e.SetPosition(c.enemy);
        player->SetPosition(c.player);
        scene.RunFrame(1.0 / 60.0);
        const engine::Vec3 p = e.Position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_EQ(p.z, 0.0f) << c.what;
        EXPECT_EQ(e.Get<engine::SpriteRenderer>()->flipX, c.flipped) << c.what;
        scene.Destroy(&e);
        scene.RunFrame(1.0 / 60.0);
    }
}

TEST_F(Enemies, AnEnemyReachesThePlayerStandsWhileTouchingAndChasesAgainAfter) {
    QuietBattle();
    engine::SceneObject& e = Zombie({3, 0, 0});
    auto* behaviour = e.Get<game::EnemyManager>();
    Seconds(2.0);  // 1.5 units a second: the trigger meets the player's collider
    EXPECT_FALSE(behaviour->FollowPlayer);
    const engine::Vec3 stopped = e.Position();
    EXPECT_GT(stopped.x, 0.4f);
    Seconds(0.5);
    EXPECT_EQ(e.Position(), stopped);

    player->SetPosition({-6, 0, 0});  // the player walks away: the contact ends
    Seconds(0.2);
    EXPECT_TRUE(behaviour->FollowPlayer);
    EXPECT_LT(e.Position().x, stopped.x);
}

TEST_F(Enemies, AFrozenEnemyDoesNotMoveButItsDyingRoutineGoesOn) {
    QuietBattle();
    engine::SceneObject& still = Zombie({4, 4, 0});
    engine::SceneObject& dying = Zombie({-4, 4, 0});
    Frames(2);
    flow->Pause();  // the hub freezes every enemy
    Frames(1);
    const engine::Vec3 at = still.Position();
    EXPECT_FALSE(still.Get<game::EnemyManager>()->Enabled());
    EXPECT_FALSE(still.Get<engine::RigidBody>()->Simulated());
    scene.SendTriggerEnter(dying, ContactWith("Bolt"));  // a contact reaches a disabled behaviour
    EXPECT_EQ(hub->CurrentKilled, 1);
    Seconds(0.55);
    EXPECT_EQ(still.Position(), at);
    EXPECT_EQ(ClonesOf("Zombie"), 1u);
    EXPECT_EQ(Drops(), 1u);
}

// ---------------------------------------------------------------- hits

TEST_F(Enemies, EachWeaponTagKillsOnceAndOnlyABoltTintsTheNumberRed) {
    QuietBattle();
    struct Case {
        const char* tag;
        bool kills;
        bool red;
    };
    const Case table[] = {
        {"Bolt", true, true},      {"ball", true, false},   {"Fire", true, false},    {"Spiner", true, false},
        {"Diamond", false, false}, {"Enemy", false, false}, {"Player", false, false},
    };
    for (const Case& c : table) {
        hub->CurrentKilled = 0;
        engine::SceneObject& e = Zombie({0, 8, 0});
        Frames(1);
        auto* behaviour = e.Get<game::EnemyManager>();
        engine::SceneObject& label = *behaviour->Bolt;
        auto* text = label.Get<engine::RichText>();
        const engine::Color before = text->Color();
        scene.SendTriggerEnter(e, ContactWith(c.tag));
        EXPECT_EQ(hub->CurrentKilled, c.kills ? 1 : 0) << c.tag;
        EXPECT_EQ(label.ActiveSelf(), c.kills) << c.tag;
        EXPECT_EQ(behaviour->Dead(), c.kills) << c.tag;
        if (c.kills) {
            EXPECT_EQ(text->GetText(), std::to_string(behaviour->ValueAdd)) << c.tag;
            EXPECT_EQ(e.Get<engine::Animator>()->CurrentState(), "ZombieDeath") << c.tag;
        }
        EXPECT_EQ(text->Color(), (c.red ? engine::Color{1, 0, 0, 1} : before)) << c.tag;
        EXPECT_EQ(scene.FindAll("Blood(Clone)").size(), c.kills ? 1u : 0u) << c.tag;
        scene.Destroy(&e);
        for (engine::SceneObject* b : scene.FindAll("Blood(Clone)")) scene.Destroy(b);
        Frames(1);
    }
}

TEST_F(Enemies, TwoSimultaneousWeaponContactsCountOneKillAndDropOneDiamond) {
    QuietBattle();
    engine::SceneObject& e = Zombie({0, 6, 0});
    Frames(1);
    const int value = e.Get<game::EnemyManager>()->ValueAdd;
    // Two bolts and a ball reach it in the same physics step.
    e.Get<game::EnemyManager>()->SetEnabled(false);  // hold it still
    scene.Clone(*bolt, {0, 6.45f, 0}, 0.0f);
    scene.Clone(*bolt, {0, 6.45f, 0}, 0.0f);
    Frames(3);                        // at least one physics step
    EXPECT_EQ(ClonesOf("Bolt"), 0u);  // both bolts ended on the contact
    scene.SendTriggerEnter(e, ContactWith("ball"));
    EXPECT_EQ(hub->CurrentKilled, 1);
    EXPECT_EQ(e.Get<game::EnemyManager>()->ValueAdd, value);
    EXPECT_EQ(ClonesOf("Blood"), 1u);
    Seconds(0.55);
    EXPECT_EQ(hub->CurrentKilled, 1);
    EXPECT_EQ(Drops(), 1u);
    Frames(1);
    EXPECT_EQ(ClonesOf("Zombie"), 0u);
}

TEST_F(Enemies, TheDiamondDropsHalfASecondAfterDeathWhereTheEnemyIs) {
    QuietBattle();
    const struct {
        int32_t kind;
        const char* drop;
    } table[] = {{1, "BlueDiamond"}, {2, "RedDiamond"}, {3, "GreenDiamond"}};
    for (const auto& c : table) {
        engine::SceneObject& e = Zombie({2, 7, 0});
        Frames(1);
        auto* behaviour = e.Get<game::EnemyManager>();
        behaviour->Diamond = c.kind;
        behaviour->SetEnabled(false);  // stands still, so the drop point is known
        const engine::Vec3 at = e.Position();
        scene.SendTriggerEnter(e, ContactWith("Bolt"));
        const double hit = scene.Time().time;
        RunUntil(scene, hit + 0.45);
        EXPECT_EQ(ClonesOf(c.drop), 0u) << c.drop;
        EXPECT_TRUE(scene.Find("Zombie(Clone)")) << c.drop;
        RunUntil(scene, hit + 0.52);
        const auto drops = scene.FindAll(std::string(c.drop) + "(Clone)");
        ASSERT_EQ(drops.size(), 1u) << c.drop;
        EXPECT_EQ(drops[0]->Parent(), blood) << c.drop;
        EXPECT_EQ(drops[0]->Position(), at) << c.drop;
        Frames(1);
        EXPECT_FALSE(scene.Find("Zombie(Clone)")) << c.drop;
        scene.Destroy(drops[0]);
    }
    EXPECT_EQ(hub->CurrentKilled, 3);
}

TEST_F(Enemies, HitNumbersStayIn1To99AndTheThreeDiamondsComeEquallyOften) {
    std::vector<engine::SceneObject*> many;
    for (int i = 0; i < 900; ++i)
        many.push_back(&Zombie({static_cast<float>(i % 30) - 40.0f, static_cast<float>(i / 30), 0}));
    Frames(1);
    std::map<int32_t, int> kinds;
    int lowest = 100, highest = 0;
    for (engine::SceneObject* e : many) {
        const auto* b = e->Get<game::EnemyManager>();
        lowest = std::min(lowest, b->ValueAdd);
        highest = std::max(highest, b->ValueAdd);
        ++kinds[b->Diamond];
    }
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 99);
    ASSERT_EQ(kinds.size(), 3u);
    for (const auto& [kind, n] : kinds) {
        EXPECT_GE(kind, 1);
        EXPECT_LE(kind, 3);
        EXPECT_NEAR(n, 300, 60) << kind;
    }
}

TEST_F(Enemies, ClearingTheBattleRemovesEnemiesAndBoltsWithoutKillsOrLoot) {
    QuietBattle();
    Zombie({3, 3, 0});
    Zombie({-3, 5, 0});
    Bolt({0, -3, 0});
    Frames(1);
    flow->DestroyEnemys = true;
    Frames(1);
    EXPECT_TRUE(LiveEnemies().empty());
    EXPECT_EQ(ClonesOf("Bolt"), 0u);
    // one emitted meanwhile destroys itself in its first frame
    Zombie({4, -4, 0});
    Frames(1);
    EXPECT_TRUE(LiveEnemies().empty());
    Seconds(1.0);
    EXPECT_EQ(hub->CurrentKilled, 0);
    EXPECT_EQ(blood->ChildCount(), 0u);
    EXPECT_EQ(diamondPos->ChildCount(), 0u);
}

TEST_F(Enemies, AnEffectRemovesItselfAfterItsTime) {
    engine::SceneObject& effect = scene.Clone(*bloodEffect, {1, 1, 0}, 0.0f, blood);
    const engine::Ref<engine::SceneObject> ref = &effect;
    const double start = scene.Time().time;
    RunUntil(scene, start + 0.55);
    EXPECT_TRUE(ref);
    RunUntil(scene, start + 0.65);
    EXPECT_FALSE(ref);
}

}  // namespace

// ---------------------------------------------------------------- the shipped battle content

namespace {

class BattleContent : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        engine::LoadSceneFolder(
            scene, HF_SOURCE_DIR "/content/scenes",
            [this](std::string_view kind, std::string_view name) { return assets.Resolve(kind, name); });
    }
    engine::SceneObject& Template(const char* name) {
        engine::SceneObject* t = scene.Template(name);
        if (!t) ADD_FAILURE() << "no template " << name;
        return t ? *t : *scene.Templates().front();
    }

    engine::Assets assets{HF_SOURCE_DIR "/content"};
    engine::Scene scene;
};

TEST_F(BattleContent, EnemiesAndTheBoltAreWiredForTheirContacts) {
    for (const char* name : {"Zombie", "Monster"}) {
        engine::SceneObject& enemy = Template(name);
        EXPECT_EQ(enemy.Tag(), "Enemy") << name;
        auto* behaviour = enemy.Get<game::EnemyManager>();
        ASSERT_NE(behaviour, nullptr) << name;
        EXPECT_EQ(behaviour->HitEffect.Get(), scene.Template("Blood")) << name;
        EXPECT_EQ(behaviour->Bolt.Get(), enemy.FindChild("HitNumber")) << name;
        EXPECT_FALSE(behaviour->Bolt->ActiveSelf()) << name;
        EXPECT_NE(behaviour->Bolt->Get<engine::RichText>(), nullptr) << name;
        EXPECT_EQ(behaviour->BlueDiamond.Get(), scene.Template("BlueDiamond")) << name;
        EXPECT_EQ(behaviour->RedDiamond.Get(), scene.Template("RedDiamond")) << name;
        EXPECT_EQ(behaviour->GreenDiamond.Get(), scene.Template("GreenDiamond")) << name;
        ASSERT_NE(enemy.Get<engine::CircleCollider>(), nullptr) << name;
        EXPECT_TRUE(enemy.Get<engine::CircleCollider>()->IsTrigger()) << name;
        ASSERT_NE(enemy.Get<engine::RigidBody>(), nullptr) << name;
        EXPECT_EQ(enemy.Get<engine::RigidBody>()->GravityScale(), 0.0f) << name;
        const auto* animator = enemy.Get<engine::Animator>();
        ASSERT_NE(animator, nullptr) << name;
        ASSERT_NE(animator->FindState("ZombieDeath"), nullptr) << name;
        EXPECT_FALSE(animator->FindState("ZombieDeath")->loop) << name;
        ASSERT_NE(enemy.Get<engine::AudioSource>(), nullptr) << name;
        EXPECT_TRUE(enemy.Get<engine::AudioSource>()->clip) << name;
    }
    engine::SceneObject& bolt = Template("Bolt");
    EXPECT_EQ(bolt.Tag(), "Bolt");
    ASSERT_NE(bolt.Get<game::BoltSHooter>(), nullptr);
    EXPECT_TRUE(bolt.Get<game::BoltSHooter>()->Diamond);
    EXPECT_TRUE(bolt.Get<engine::CircleCollider>()->IsTrigger());
    EXPECT_NE(bolt.Get<engine::RigidBody>(), nullptr);
    for (const char* d : {"BlueDiamond", "RedDiamond", "GreenDiamond"})
        EXPECT_EQ(Template(d).Tag(), "Diamond") << d;
    EXPECT_GT(Template("Blood").Get<game::DestroyEffect>()->time, 0.0f);
    EXPECT_TRUE(assets.Errors().empty()) << assets.Errors().front();
}

TEST_F(BattleContent, TheArenaHoldsTheAnchorAndSeventeenDiamondPositionsOffScreenFromTheStart) {
    engine::SceneObject& arena = Template("Arena");
    engine::SceneObject* anchor = arena.FindChild("Enemies");
    ASSERT_NE(anchor, nullptr);
    EXPECT_NE(anchor->Get<game::LocalisationPresent>(), nullptr);
    EXPECT_NE(arena.FindChild("BloodManager"), nullptr);
    EXPECT_NE(arena.FindChild("DiamondPos"), nullptr);
    const engine::Vec3 start = arena.FindChild("PlayerStart")->Position();
    for (int i = 1; i <= 17; ++i) {
        const engine::SceneObject* p = arena.FindChild("DiamondPositions/Pos" + std::to_string(i));
        ASSERT_NE(p, nullptr) << i;
        const engine::Vec3 at = p->Position() - start;
        EXPECT_TRUE(std::abs(at.x) > 5.5f || std::abs(at.y) > 9.0f) << "Pos" << i << " shows at the start";
        EXPECT_LT(std::abs(p->Position().x), 12.0f) << i;  // on the floor
        EXPECT_LT(std::abs(p->Position().y), 20.0f) << i;
        EXPECT_EQ(p->Position().z, 0.0f) << i;
    }
    // The spawners wait, switched off, for the controller; each emits its own template.
    engine::SceneObject* spawners = scene.FindPath("Spawners");
    ASSERT_NE(spawners, nullptr);
    EXPECT_FALSE(spawners->ActiveSelf());
    const struct {
        const char* path;
        const char* enemy;
    } table[] = {{"Spawners/ZombieSpawner", "Zombie"}, {"Spawners/MonsterSpawner", "Monster"}};
    for (const auto& s : table) {
        engine::SceneObject* o = scene.FindPath(s.path);
        ASSERT_NE(o, nullptr) << s.path;
        auto* spawner = o->Get<game::SpawenManager>();
        ASSERT_NE(spawner, nullptr) << s.path;
        EXPECT_EQ(spawner->Zombie.Get(), scene.Template(s.enemy)) << s.path;
        // Emission points beyond the edges of the first view, spread inside the floor.
        EXPECT_GT(std::abs(spawner->Spawen1->Position().x), 5.5f + 0.5f) << s.path;
        EXPECT_GT(std::abs(spawner->Spawen2->Position().y), 9.0f + 0.5f) << s.path;
        EXPECT_LT(std::abs(spawner->Spawen1->Position().x), 12.0f) << s.path;
        EXPECT_LT(std::abs(spawner->Spawen2->Position().y) + 0.0f, 20.0f) << s.path;
    }
}

}  // namespace
