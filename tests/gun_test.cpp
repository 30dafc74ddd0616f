// The M45-7A: its volleys (six bullets, their order, muzzles, parent, sound
// and cadence), the loop across switching off and on, and one bullet's
// flight: its target lookup, speed, nose, arrival, lifetime and contacts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/render/assets.h"
#include "shared/motion.h"
#include "support/enemies_fixture.h"
#include "support/scratch.h"
#include "weapons/gun_bullte.h"
#include "weapons/gun_manager.h"

namespace {

// What each bullet saw when it was made: which one it is and whether the
// volley's sound was already playing.
struct Birth {
    std::string name;
    bool soundPlaying;
    uint64_t frame;
};
std::vector<Birth>* g_births = nullptr;
engine::AudioSource* g_gunAudio = nullptr;

class BirthWitness : public engine::Component {
    HF_COMPONENT(BirthWitness)
protected:
    void OnCreate() override {
        if (!g_births || Owner().IsTemplate()) return;
        g_births->push_back({Owner().Name(), g_gunAudio && g_gunAudio->IsPlaying(), GetScene().Time().frame});
    }
};

class Gun : public test::EnemiesFixture {
protected:
    void SetUp() override {
        EnemiesFixture::SetUp();
        content.Wav("volley", 0.1f);
        assets = std::make_unique<engine::Assets>(content.Root());
        audio = std::make_unique<engine::Audio>(false);
        keptSystems.push_back(scene.AddSystem(*audio));
        g_births = &births;
        BuildGun();
    }
    void TearDown() override {
        g_births = nullptr;
        g_gunAudio = nullptr;
        scene.Clear();
        scene.RemoveSystem(*audio);
        EnemiesFixture::TearDown();
    }

    void BuildGun() {
        scene.BeginConstruction();
        gun = &Obj("Gun", nullptr, false);
        manager = &gun->Add<game::GunManager>();
        auto& sound = gun->Add<engine::AudioSource>();
        sound.clip = assets->GetClip("volley");
        g_gunAudio = &sound;
        manager->Audio = &sound;
        bullets = &Obj("GunBullets");
        manager->ContainerBolt = bullets;
        const std::array<engine::Ref<engine::SceneObject>*, 6> muzzles = {
            &manager->Pos0, &manager->Pos1, &manager->Pos2, &manager->Pos3, &manager->Pos4, &manager->Pos5};
        const std::array<engine::Ref<engine::SceneObject>*, 6> templates = {
            &manager->Bullet0, &manager->Bullet1, &manager->Bullet2,
            &manager->Bullet3, &manager->Bullet4, &manager->Bullet5};
        std::vector<engine::SceneObject*> roots{gun, bullets};
        for (int n = 0; n < 6; ++n) {
            engine::SceneObject& muzzle = Obj("Muzzle" + std::to_string(n), gun);
            muzzle.SetLocalPosition({-0.75f + 0.3f * static_cast<float>(n), 1.0f, 0.0f});
            *muzzles[n] = &muzzle;
            // Far away by default: bullets of the volley tests stay in flight.
            engine::SceneObject& point = Obj(std::string(game::GunBullte::kTargetNames[n]));
            point.SetPosition({-10.0f + 4.0f * static_cast<float>(n), 200.0f, 0.0f});
            targets[n] = &point;
            roots.push_back(&point);
            engine::SceneObject& t = BulletTemplate("GunBullet" + std::to_string(n), n + 1);
            templateList[n] = &t;
            *templates[n] = &t;
        }
        scene.EndConstruction(roots);
    }

    // A bullet template that flies to the target of flag `sec` (1..6; 0: none).
    engine::SceneObject& BulletTemplate(const std::string& name, int sec) {
        engine::SceneObject& t = scene.CreateTemplate(name);
        t.SetTag("Bolt");
        auto& b = t.Add<game::GunBullte>();
        bool* flags[] = {&b.Sec1, &b.Sec2, &b.Sec3, &b.Sec4, &b.Sec5, &b.Sec6};
        if (sec >= 1) *flags[sec - 1] = true;
        t.Add<engine::RigidBody>().SetGravityScale(0.0f);
        auto& collider = t.Add<engine::CircleCollider>();
        collider.SetTrigger(true);
        collider.SetRadius(0.14f);
        t.Add<BirthWitness>();
        return t;
    }
    // One bullet of template `n`, fired from `at` as the gun would.
    engine::SceneObject& Fire(int n, engine::Vec3 at) {
        return scene.Clone(*templateList[n], at, 0.0f, bullets);
    }

    size_t InFlight() const { return bullets->ChildCount(); }

    test::ScratchContent content;
    std::unique_ptr<engine::Assets> assets;
    std::unique_ptr<engine::Audio> audio;
    std::vector<Birth> births;
    engine::SceneObject *gun{}, *bullets{};
    game::GunManager* manager{};
    std::array<engine::SceneObject*, 6> targets{}, templateList{};
};

// The frames (counted from `from`) in which volleys came.
std::vector<uint64_t> VolleyFrames(const std::vector<Birth>& births, uint64_t from) {
    std::vector<uint64_t> out;
    for (const Birth& b : births)
        if (out.empty() || out.back() != b.frame - from) out.push_back(b.frame - from);
    return out;
}

TEST_F(Gun, AVolleyIsSixBulletsInOrderAtTheirMuzzlesUnderTheContainerWithTheGunsRotationAfterTheSound) {
    QuietBattle();
    gun->SetPosition({3.0f, -2.0f, 0.0f});
    gun->SetRotation(30.0f);
    gun->SetLocalScale({-0.5f, 0.5f, 0.5f});  // turned and mirrored, as the joystick leaves it
    gun->SetActive(true);
    scene.RunFrame(kDt);

    ASSERT_EQ(births.size(), 6u);
    ASSERT_EQ(InFlight(), 6u);
    const engine::Ref<engine::SceneObject>* muzzles[] = {&manager->Pos0, &manager->Pos1, &manager->Pos2,
                                                         &manager->Pos3, &manager->Pos4, &manager->Pos5};
    for (int n = 0; n < 6; ++n) {
        const std::string name = "GunBullet" + std::to_string(n) + "(Clone)";
        EXPECT_EQ(births[n].name, name);
        EXPECT_TRUE(births[n].soundPlaying) << name;
        engine::SceneObject& b = *bullets->Child(n);
        EXPECT_EQ(b.Name(), name);
        const engine::Vec3 at = (*muzzles[n])->Position();
        EXPECT_NEAR(b.Position().x, at.x, 1e-4f) << name;
        EXPECT_NEAR(b.Position().y, at.y, 1e-4f) << name;
        // Until its first frame a bullet keeps the gun's rotation.
        EXPECT_NEAR(b.Rotation(), 30.0f, 1e-4f) << name;
    }
    // Muzzle 0 sits at (-0.75, 1) on the gun: mirrored, halved, turned by 30 degrees.
    const engine::Vec3 first = bullets->Child(0)->Position();
    EXPECT_NEAR(first.x, 3.0f + 0.375f * 0.8660254f - 0.5f * 0.5f, 1e-4f);
    EXPECT_NEAR(first.y, -2.0f + 0.375f * 0.5f + 0.5f * 0.8660254f, 1e-4f);
}

TEST_F(Gun, VolleysComeAtTheEndOfTheFirstFrameAndThenEveryTwoSeconds) {
    QuietBattle();
    gun->SetActive(true);
    const uint64_t start = scene.Time().frame;
    for (int i = 0; i < 300; ++i) scene.RunFrame(kDt);  // five seconds
    const std::vector<uint64_t> expected{1, 121, 241};
    EXPECT_EQ(VolleyFrames(births, start), expected);
    EXPECT_EQ(births.size(), 18u);
}

TEST_F(Gun, SwitchedOffItStopsFiringAndSwitchedOnAgainItFiresOnTheSameTiming) {
    QuietBattle();
    gun->SetActive(true);
    Seconds(0.5);
    ASSERT_EQ(births.size(), 6u);
    gun->SetActive(false);  // leaving the battle
    Seconds(3.0);
    EXPECT_EQ(births.size(), 6u);  // no more volleys
    births.clear();

    gun->SetActive(true);  // picked again in a later battle
    const uint64_t again = scene.Time().frame;
    for (int i = 0; i < 250; ++i) scene.RunFrame(kDt);
    const std::vector<uint64_t> expected{1, 121, 241};
    EXPECT_EQ(VolleyFrames(births, again), expected);

    // Switching the component alone off and on leaves one loop running.
    births.clear();
    manager->SetEnabled(false);
    manager->SetEnabled(true);
    const uint64_t toggled = scene.Time().frame;
    for (int i = 0; i < 240; ++i) scene.RunFrame(kDt);
    EXPECT_EQ(births.size(), 12u);
    EXPECT_EQ(VolleyFrames(births, toggled).size(), 2u);
}

TEST_F(Gun, BulletsInFlightOutliveTheGun) {
    QuietBattle();
    targets[0]->SetPosition({-0.75f, 15.0f, 0.0f});  // 14 units above its muzzle
    gun->SetActive(true);
    Seconds(0.5);
    const engine::Ref<engine::SceneObject> first = bullets->Child(0);
    gun->SetActive(false);
    const float y = first->Position().y;
    Seconds(1.0);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->Position().y - y, 7.0f, 0.15f);
    Seconds(0.6);
    EXPECT_FALSE(first);  // arrived after its two seconds
    EXPECT_EQ(InFlight(), 5u);
}

TEST_F(Gun, ABulletFindsItsTargetByTheExactNameOfItsFlag) {
    QuietBattle();
    // Look-alikes without the trailing blank, and one with it where there should be none.
    for (const char* decoy : {"SpaweningPoints1", "SpaweningPoints2", "SpaweningPoints3", "SpaweningPoints4",
                              "SpaweningPoints0 ", "SpaweningPoints5 "})
        Obj(decoy).SetPosition({0.0f, -50.0f, 0.0f});
    engine::SceneObject& kept = Obj("OnTheTemplate");
    kept.SetPosition({-30.0f, 0.0f, 0.0f});
    struct Case {
        std::vector<int> flags;  // Sec numbers set on the template
        int target;              // index into targets; -1: the template's own reference
    };
    // The single flags on a row, then the cases that need a word.
    // clang-format off
    const Case table[] = {
        {{1}, 0}, {{2}, 1}, {{3}, 2}, {{4}, 3}, {{5}, 4}, {{6}, 5},
        {{2, 5}, 4},  // the last flag in order wins
        {{6, 1}, 5},
        {{}, -1},     // none: the template keeps its reference
    };
    // clang-format on
    for (size_t i = 0; i < std::size(table); ++i) {
        const Case& c = table[i];
        engine::SceneObject& t = BulletTemplate("Case" + std::to_string(i), 0);
        auto* b = t.Get<game::GunBullte>();
        bool* flags[] = {&b->Sec1, &b->Sec2, &b->Sec3, &b->Sec4, &b->Sec5, &b->Sec6};
        for (int f : c.flags) *flags[f - 1] = true;
        b->FollowPoint = &kept;
        engine::SceneObject& bullet = scene.Clone(t, {0, 0, 0}, 0.0f, bullets);
        scene.RunFrame(kDt);
        const engine::SceneObject* expected = c.target < 0 ? &kept : targets[c.target];
        auto* flying = bullet.Get<game::GunBullte>();
        EXPECT_EQ(flying->FollowPoint.Get(), expected) << i;
        EXPECT_EQ(flying->Pos, expected->Position()) << i;
        EXPECT_NEAR(bullet.Rotation(), game::AimAngleDegrees(bullet.Position(), expected->Position()), 1e-3f)
            << i;
        scene.Destroy(&bullet);
    }
}

TEST_F(Gun, ABulletFliesAtSevenUnitsASecondUntilItArrivesOrItsFourSecondsAreOver) {
    QuietBattle();
    struct Case {
        const char* what;
        engine::Vec3 target;
        double gone;          // seconds after firing, about
        engine::Vec3 lastAt;  // where it was just before
        float nose;           // its rotation on the way
    };
    const Case table[] = {
        {"14 units: arrives after 2 s", {14, 0, 0}, 2.0, {14, 0, 0}, 0.0f},
        {"14 units up and left", {-14 * 0.6f, 14 * 0.8f, 0}, 2.0, {-14 * 0.6f, 14 * 0.8f, 0}, 126.8699f},
        {"30 units: ends after 4 s, 28 along", {0, -30, 0}, 4.0, {0, -28, 0}, -90.0f},
        {"off the plane: waits there until 4 s", {0, 7, 1}, 4.0, {0, 7, 0}, 90.0f},
    };
    for (const Case& c : table) {
        targets[0]->SetPosition(c.target);
        const engine::Ref<engine::SceneObject> b = &Fire(0, {0, 0, 0});
        const double fired = scene.Time().time;
        Seconds(0.5);
        ASSERT_TRUE(b) << c.what;
        const engine::Vec3 half = b->Position();
        EXPECT_NEAR(std::sqrt(half.x * half.x + half.y * half.y), 3.5f, 0.15f) << c.what;
        EXPECT_EQ(half.z, 0.0f) << c.what;
        EXPECT_NEAR(b->Rotation(), c.nose, 1e-2f) << c.what;
        while (scene.Time().time + 1e-9 < fired + c.gone - 0.05) scene.RunFrame(kDt);
        ASSERT_TRUE(b) << c.what;
        EXPECT_NEAR(b->Position().x, c.lastAt.x, 0.4f) << c.what;
        EXPECT_NEAR(b->Position().y, c.lastAt.y, 0.4f) << c.what;
        while (scene.Time().time + 1e-9 < fired + c.gone + 0.05) scene.RunFrame(kDt);
        EXPECT_FALSE(b) << c.what;
    }
}

TEST_F(Gun, MovingTheTargetPointLaterDoesNotTurnABulletInFlight) {
    QuietBattle();
    targets[2]->SetPosition({0, 14, 0});
    const engine::Ref<engine::SceneObject> b = &Fire(2, {0, 0, 0});
    Frames(2);
    targets[2]->SetPosition({14, 0, 0});
    Seconds(1.0);
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->Position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(b->Rotation(), 90.0f, 1e-3f);
    EXPECT_EQ(b->Get<game::GunBullte>()->Pos, (engine::Vec3{0, 14, 0}));
}

TEST_F(Gun, ABulletEndsOnItsFirstEnemyAndPassesThroughEverythingElse) {
    QuietBattle();
    targets[0]->SetPosition({14, 0, 0});
    struct Case {
        const char* tag;
        bool stops;
    };
    const Case table[] = {
        {"Enemy", true}, {"Player", false}, {"Diamond", false}, {"Bolt", false}, {"Untagged", false}};
    for (const Case& c : table) {
        engine::SceneObject& wall = Obj(std::string("Wall ") + c.tag);
        wall.SetTag(c.tag);
        wall.SetPosition({4, 0, 0});
        wall.Add<engine::RigidBody>().SetKind(engine::BodyKind::Kinematic);
        auto& collider = wall.Add<engine::CircleCollider>();
        collider.SetTrigger(true);
        collider.SetRadius(0.4f);
        const engine::Ref<engine::SceneObject> b = &Fire(0, {0, 0, 0});
        Seconds(0.75);  // 5.25 units along: past the wall
        EXPECT_EQ(!b, c.stops) << c.tag;
        if (b) {
            EXPECT_GT(b->Position().x, 5.0f) << c.tag;
            scene.Destroy(b.Get());
        }
        scene.Destroy(&wall);
        Frames(1);
    }
}

TEST_F(Gun, AVolleyKillsTheEnemyItHitsAndMarksTheHitAsAShot) {
    QuietBattle();
    engine::SceneObject& z = Zombie({-0.75f, 6.0f, 0.0f});
    Frames(2);
    z.Get<game::EnemyManager>()->SetEnabled(false);  // stands in the line of fire
    targets[0]->SetPosition({-0.75f, 15.0f, 0.0f});
    for (int n = 1; n < 6; ++n)
        targets[n]->SetPosition({40.0f, -2.0f * static_cast<float>(n), 0.0f});  // off to the side
    gun->SetActive(true);
    Seconds(1.0);
    EXPECT_EQ(hub->CurrentKilled, 1);
    EXPECT_TRUE(z.Get<game::EnemyManager>()->Dead());
    // The bullets are shots: the hit number turns red.
    auto* label = z.Get<game::EnemyManager>()->Bolt->Get<engine::RichText>();
    EXPECT_EQ(label->Color(), (engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(InFlight(), 5u);  // the one that hit is gone
}

TEST_F(Gun, ABulletFiredAsTheGunGoesAwayEndsWhereItIs) {
    QuietBattle();
    for (engine::SceneObject* t : targets) t->SetActive(false);  // gone with the gun
    const engine::Ref<engine::SceneObject> b = &Fire(3, {1, 1, 0});
    scene.RunFrame(kDt);
    EXPECT_FALSE(b);
}

}  // namespace
