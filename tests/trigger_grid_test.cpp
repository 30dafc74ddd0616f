// The trigger grid: its queries against a brute-force search, and the world
// with grid triggers against the same world keeping them as Box2D sensors,
// event for event, in a busy scene that moves, toggles, destroys and creates
// colliders of every kind.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/trigger_grid.h"

using engine::BodyKind;
using engine::Vec2;
using engine::Vec3;

namespace {

// ---------------------------------------------------------------- the grid

b2AABB Box(float x, float y, float w, float h) {
    b2AABB b;
    b.lowerBound = {x, y};
    b.upperBound = {x + w, y + h};
    return b;
}

std::vector<uint32_t> Found(const engine::TriggerGrid& grid, const b2AABB& q) {
    std::vector<uint32_t> out;
    grid.Query(q, [&](uint32_t i) { out.push_back(i); });
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint32_t> BruteForce(const std::vector<b2AABB>& boxes, const b2AABB& q) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < boxes.size(); ++i)
        if (engine::Overlap(q, boxes[i])) out.push_back(i);
    return out;
}

TEST(TriggerGrid, FindsEveryOverlappingBoxOnceAsABruteForceSearchWould) {
    engine::Random random(5);
    struct Case {
        const char* what;
        float spread;   // boxes lie in [-spread, spread]²
        float maxSize;  // and are up to this wide and tall
        int count;
    };
    const Case cases[] = {
        {"a crowd of small boxes", 20.0f, 1.0f, 600},
        {"mixed sizes, some wider than the cells allow", 30.0f, 12.0f, 300},
        {"far from the origin", 1e5f, 3.0f, 200},
        {"all on one spot", 0.01f, 0.5f, 100},
        {"one box", 5.0f, 1.0f, 1},
    };
    engine::TriggerGrid grid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<b2AABB> boxes;
        const float base = c.spread > 1000.0f ? c.spread : 0.0f;  // "far": around (spread, spread)
        for (int i = 0; i < c.count; ++i)
            boxes.push_back(Box(base + random.Range(-c.spread, c.spread),
                                base + random.Range(-c.spread, c.spread), random.Range(0.0f, c.maxSize),
                                random.Range(0.0f, c.maxSize)));
        // Sorted into cells, and flat; one grid going back and forth between the two.
        for (const bool flat : {false, true, false}) {
            SCOPED_TRACE(flat ? "flat" : "cells");
            if (flat)
                grid.BuildFlat(boxes);
            else
                grid.Build(boxes);
            for (int q = 0; q < 200; ++q) {
                const float size =
                    q % 10 == 0 ? 40.0f : random.Range(0.0f, 2.0f * c.maxSize);  // some huge queries
                const b2AABB query = Box(base + random.Range(-c.spread, c.spread),
                                         base + random.Range(-c.spread, c.spread), size, size);
                ASSERT_EQ(Found(grid, query), BruteForce(boxes, query)) << "query " << q;
                for (const uint32_t i : Found(grid, query)) ASSERT_FALSE(flat && grid.IsWide(i));
            }
        }
    }
    // Touching edges count, as Box2D's own box test has it.
    const std::vector<b2AABB> pair{Box(0, 0, 1, 1), Box(1, 0, 1, 1)};
    grid.Build(pair);
    EXPECT_EQ(Found(grid, pair[0]), (std::vector<uint32_t>{0, 1}));
}

TEST(TriggerGrid, AnEmptyGridFindsNothing) {
    engine::TriggerGrid grid;
    EXPECT_TRUE(Found(grid, Box(0, 0, 1, 1)).empty());  // never built
    const std::vector<b2AABB> none;
    grid.Build(none);
    EXPECT_TRUE(Found(grid, Box(0, 0, 1, 1)).empty());
}

// The grid's own test of two circles is b2TestOverlap's answer, bit for bit:
// touching, a hair apart either way, one inside the other, centres together,
// turned bodies and far from the origin, then many at random near the edge.
TEST(TriggerGrid, TwoCirclesOverlapExactlyWhenBox2DSaysTheyDo) {
    auto circle = [](float x, float y, float r) {
        b2CircleShape c;
        c.m_p = {x, y};
        c.m_radius = r;
        return c;
    };
    auto pose = [](float x, float y, float radians) {
        b2Transform xf;
        xf.Set({x, y}, radians);
        return xf;
    };
    struct Case {
        b2CircleShape a;
        b2Transform xa;
        b2CircleShape b;
        b2Transform xb;
    };
    const float edge = 0.36f + 0.22f;
    std::vector<Case> cases = {
        {circle(0, 0, 0.36f), pose(0, 0, 0), circle(0, 0, 0.22f), pose(edge, 0, 0)},
        {circle(0, 0, 0.36f), pose(0, 0, 0), circle(0, 0, 0.22f), pose(edge + 1e-6f, 0, 0)},
        {circle(0, 0, 0.36f), pose(0, 0, 0), circle(0, 0, 0.22f), pose(edge + 1e-5f, 0, 0)},
        {circle(0, 0, 0.36f), pose(0, 0, 0), circle(0, 0, 0.22f), pose(edge - 1e-6f, 0, 0)},
        {circle(0, 0, 2.6f), pose(1, 1, 0), circle(0, 0, 0.3f), pose(1.5f, 1, 0)},
        {circle(0, 0, 0.3f), pose(4, 4, 0), circle(0, 0, 0.3f), pose(4, 4, 0)},
        {circle(0.3f, 0, 0.4f), pose(0, 0, 1.2f), circle(0, -0.1f, 0.4f), pose(0.2f, 0.9f, -0.4f)},
        {circle(0, 0, 0.36f), pose(5000.25f, -3000, 0), circle(0, 0, 0.22f), pose(5000.25f + edge, -3000, 0)},
    };
    engine::Random random(5);
    for (int i = 0; i < 20000; ++i) {
        const float ra = random.Range(0.05f, 2.0f);
        const float rb = random.Range(0.05f, 2.0f);
        const float angle = random.Range(0.0f, 6.2831853f);
        const float gap = random.Range(-2e-4f, 2e-4f) * (i % 4 == 0 ? 1000.0f : 1.0f);
        const float d = ra + rb + gap;
        const float x = random.Range(-50.0f, 50.0f);
        const float y = random.Range(-50.0f, 50.0f);
        cases.push_back({circle(random.Range(-0.5f, 0.5f), 0, ra), pose(x, y, random.Range(-3.0f, 3.0f)),
                         circle(0, 0, rb), pose(x + d * std::cos(angle), y + d * std::sin(angle), 0)});
    }
    int touching = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const bool box2d = b2TestOverlap(&c.a, 0, &c.b, 0, c.xa, c.xb);
        ASSERT_EQ(engine::CirclesOverlap(c.a, c.xa, c.b, c.xb), box2d) << "case " << i;
        touching += box2d ? 1 : 0;
    }
    // Both answers came up often.
    EXPECT_GT(touching, 2000);
    EXPECT_LT(touching, static_cast<int>(cases.size()) - 2000);
}

// ---------------------------------------------------------------- grid and Box2D side by side

// Writes every contact its object hears: "frame:Name.enter:Other".
class Ear : public engine::Component {
    HF_COMPONENT(Ear)
public:
    std::vector<std::string>* journal = nullptr;
    const int* frame = nullptr;

protected:
    void OnTriggerEnter(const engine::Contact& c) override { Note("enter", c); }
    void OnTriggerExit(const engine::Contact& c) override { Note("exit", c); }
    void OnCollisionEnter(const engine::Contact& c) override { Note("hit", c); }

private:
    void Note(const char* what, const engine::Contact& c) {
        const engine::SceneObject* other = c.otherObject.Get();
        journal->push_back(std::to_string(*frame) + ":" + Owner().Name() + "." + what + ":" +
                           (other ? other->Name() : "?"));
    }
};

// A busy little world, the same from the same seed: code-moved triggers bare
// and on kinematic bodies (some on children, some box-shaped), dynamic bodies
// with triggers and solid shapes, walls; things move, leave and come back,
// stop being simulated, die and are born, on two layers that meet and one
// that does not. Flying loot: layer B keeps its triggers in the grid even on
// dynamic bodies, and code moves those bodies too, as it steers loot to the
// player.
class Busy {
public:
    explicit Busy(bool gridTriggers, bool flyingLoot = false) : random(11), flyingLoot(flyingLoot) {
        engine::CollisionLayers layers;
        layers.Meet("A", "B");
        layers.Meet("B", "B");
        layers.Add("Lonely");
        if (flyingLoot) layers.KeepTriggersInGrid("B");
        world.SetLayers(layers);
        world.SetGridTriggers(gridTriggers);
        keptSystems.push_back(scene.AddSystem(world));
        for (int i = 0; i < 60; ++i) Spawn();
        Wall({-9.0f, 0.0f}, {0.5f, 18.0f});
        Wall({9.0f, 0.0f}, {0.5f, 18.0f});
        Wall({0.0f, -9.0f}, {18.0f, 0.5f});
        Wall({0.0f, 9.0f}, {18.0f, 0.5f});
    }
    ~Busy() {
        scene.Clear();
        scene.RemoveSystem(world);
    }

    void Frame() {
        ++frame;
        for (engine::SceneObject* o : things) {
            if (flyingLoot || !o->Get<engine::RigidBody>() ||
                o->Get<engine::RigidBody>()->Kind() != BodyKind::Dynamic)
                o->Translate({random.Range(-0.3f, 0.3f), random.Range(-0.3f, 0.3f), 0.0f});
        }
        const int pick = random.Range(0, static_cast<int32_t>(things.size()));
        engine::SceneObject* o = things[static_cast<size_t>(pick)];
        switch (random.Range(0, 6)) {
            case 0:
                if (auto* c = o->Get<engine::Collider>()) c->SetEnabled(!c->Enabled());
                break;
            case 1:
                o->SetActive(!o->ActiveSelf());
                break;
            case 2:
                if (auto* rb = o->Get<engine::RigidBody>()) rb->SetSimulated(!rb->Simulated());
                break;
            case 3:
                scene.Destroy(o);
                Spawn();
                break;
            default:
                break;
        }
        // Destroyed objects go at the end of the frame.
        std::erase_if(things, [](engine::SceneObject* t) { return t->IsDestroying(); });
        scene.RunFrame(0.02);
    }

    engine::PhysicsWorld world{{0.0f, 0.0f}};
    engine::Scene scene;
    engine::Random random;
    std::vector<std::string> journal;
    int frame = 0;
    const bool flyingLoot;

    // The triggers on dynamic bodies, wherever the world put them.
    std::vector<const engine::Collider*> FlyingTriggers() const {
        std::vector<const engine::Collider*> found;
        for (const engine::SceneObject* o : things) {
            const auto* rb = o->Get<engine::RigidBody>();
            if (!rb || rb->Kind() != BodyKind::Dynamic) continue;
            for (const engine::SceneObject* holder :
                 {o, static_cast<const engine::SceneObject*>(o->FindChild(o->Name() + "Hit"))})
                if (const auto* c = holder ? holder->Get<engine::Collider>() : nullptr)
                    if (c->IsTrigger() && c->InWorld()) found.push_back(c);
        }
        return found;
    }

private:
    void Spawn() {
        const int kind = random.Range(0, 6);
        const std::string layer =
            std::vector<std::string>{"A", "B", "Lonely"}[static_cast<size_t>(random.Range(0, 3))];
        engine::SceneObject& o = scene.Create("T" + std::to_string(serial++));
        o.SetPosition({random.Range(-8.0f, 8.0f), random.Range(-8.0f, 8.0f)});
        Listen(o);
        engine::SceneObject* holder = &o;
        if (kind >= 1) {
            auto& rb = o.Add<engine::RigidBody>();
            rb.SetGravityScale(0.0f);
            rb.SetKind(kind == 1 ? BodyKind::Kinematic : kind == 2 ? BodyKind::Static : BodyKind::Dynamic);
            if (kind >= 3) rb.SetVelocity({random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f)});
        }
        if (kind == 4) {  // a trigger on a child of the body
            holder = &scene.Create(o.Name() + "Hit", &o);
            holder->SetLocalPosition({0.3f, 0.0f});
            Listen(*holder);
        }
        engine::Collider& c = random.Range(0, 3) == 0
                                  ? static_cast<engine::Collider&>(holder->Add<engine::BoxCollider>())
                                  : holder->Add<engine::CircleCollider>();
        c.SetTrigger(kind != 5);  // kind 5: a solid dynamic body
        c.SetLayer(layer);
        things.push_back(&o);
    }
    void Wall(Vec2 at, Vec2 size) {
        engine::SceneObject& o = scene.Create("Wall" + std::to_string(serial++));
        o.SetPosition(at);
        o.Add<engine::BoxCollider>().SetSize(size);
        o.Get<engine::BoxCollider>()->SetLayer("B");
        Listen(o);
    }
    void Listen(engine::SceneObject& o) {
        auto& ear = o.Add<Ear>();
        ear.journal = &journal;
        ear.frame = &frame;
    }

    std::vector<engine::SceneObject*> things;
    int serial = 0;
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

// Plays both worlds 400 frames, each frame's events compared (and whatever
// else `alsoEachFrame` checks); the number of events compared.
size_t PlayBothWays(Busy& grid, Busy& sensors, const std::function<void(int)>& alsoEachFrame = {}) {
    size_t compared = 0;
    for (int f = 0; f < 400; ++f) {
        grid.Frame();
        sensors.Frame();
        EXPECT_EQ(grid.journal, sensors.journal) << "frame " << f;
        if (grid.journal != sensors.journal) return compared;
        compared += grid.journal.size();
        grid.journal.clear();
        sensors.journal.clear();
        if (alsoEachFrame) alsoEachFrame(f);
        if (::testing::Test::HasFatalFailure()) return compared;
    }
    return compared;
}

TEST(GridTriggers, GiveTheSameContactsAsBox2DSensorsFrameByFrameInTheSameOrder) {
    Busy grid(true);
    Busy sensors(false);
    EXPECT_GT(grid.world.Stats().gridColliders, 0);
    EXPECT_EQ(sensors.world.Stats().gridColliders, 0);
    const size_t compared = PlayBothWays(grid, sensors);
    // Enough happened for the comparison to mean something.
    EXPECT_GT(compared, 500u);
    // And the grid took the code-moved triggers out of Box2D.
    EXPECT_LT(grid.world.Stats().proxies, sensors.world.Stats().proxies);
}

// Loot that flies (triggers on dynamic bodies, moved by their velocity and by
// code) can stay in the grid on its layer's say-so and still hear exactly
// what Box2D's sensors would.
TEST(GridTriggers, ALayerKeptInTheGridOnDynamicBodiesGivesTheSameContactsAsBox2DSensors) {
    Busy grid(true, true);
    Busy sensors(false, true);
    const size_t compared = PlayBothWays(grid, sensors, [&](int f) {
        // Both worlds moved every body alike.
        const auto a = grid.FlyingTriggers();
        const auto b = sensors.FlyingTriggers();
        ASSERT_EQ(a.size(), b.size()) << "frame " << f;
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(a[i]->Owner().Position(), b[i]->Owner().Position()) << a[i]->Owner().Name();
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(compared, 500u);
    // The flying triggers on B live in the grid, the others stay fixtures.
    int inGrid = 0, fixtures = 0;
    for (const engine::Collider* c : grid.FlyingTriggers()) {
        const bool keptInGrid = c->Layer() == "B";
        EXPECT_EQ(c->InTriggerGrid(), keptInGrid) << c->Owner().Name();
        EXPECT_EQ(c->Placement().fixture, !keptInGrid) << c->Owner().Name();
        ++(keptInGrid ? inGrid : fixtures);
    }
    EXPECT_GT(inGrid, 0);
    EXPECT_GT(fixtures, 0);
}

// A world of a few listening objects, stepped frame by frame at 0.02 s.
struct SmallWorld {
    explicit SmallWorld(bool gridOn) {
        world.SetGridTriggers(gridOn);
        worldSystem = scene.AddSystem(world);
    }
    ~SmallWorld() {
        scene.Clear();
        scene.RemoveSystem(world);
    }
    engine::SceneObject& Make(const char* name, Vec2 at) {
        engine::SceneObject& o = scene.Create(name);
        o.SetPosition(at);
        auto& ear = o.Add<Ear>();
        ear.journal = &journal;
        ear.frame = &frame;
        return o;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            scene.RunFrame(0.02);
        }
    }

    engine::PhysicsWorld world{{0.0f, 0.0f}};
    engine::Scene scene;
    engine::SystemHandle worldSystem;
    std::vector<std::string> journal;
    int frame = 0;
};

// A bare grid trigger is a pose alone: no Box2D body, and still where game
// code puts it at every step, however it gets there.
TEST(GridTriggers, ABareTriggerInTheGridHasNoBox2DBodyAndFollowsItsTransform) {
    for (const bool gridOn : {true, false}) {
        SCOPED_TRACE(gridOn ? "grid triggers" : "Box2D sensors");
        SmallWorld small(gridOn);
        engine::PhysicsWorld& world = small.world;
        engine::Scene& scene = small.scene;
        const std::vector<std::string>& journal = small.journal;
        engine::SceneObject& coin = small.Make("Coin", {5.0f, 0.0f});
        coin.Add<engine::CircleCollider>().SetTrigger(true);
        engine::SceneObject& player = small.Make("Player", {0.0f, 0.0f});
        player.Add<engine::RigidBody>().SetGravityScale(0.0f);
        player.Add<engine::CircleCollider>();
        EXPECT_EQ(world.BodyCount(), 2);
        EXPECT_EQ(world.Stats().box2dBodies, gridOn ? 1 : 2);

        auto run = [&](int frames) { small.Run(frames); };
        run(3);
        coin.SetPosition({0.2f, 0.0f});  // onto the player, by code
        run(3);
        coin.Translate({6.0f, 0.0f, 0.0f});  // and off again
        run(3);
        EXPECT_EQ(journal, (std::vector<std::string>{"4:Coin.enter:Player", "4:Player.enter:Coin",
                                                     "7:Coin.exit:Player", "7:Player.exit:Coin"}));
        scene.Destroy(&coin);
        run(1);
        EXPECT_EQ(world.BodyCount(), 1);
        EXPECT_EQ(world.Stats().box2dBodies, 1);
    }
}

// A kinematic body whose colliders are all grid triggers (an enemy) is a pose
// alone too, until Box2D has something to do with it: a velocity to move it
// by, or a dynamic kind. Either way it hears what a Box2D sensor would, at the
// same steps: its simulated flag cleared, nothing and no exit; set again while
// overlapping, a fresh enter.
TEST(GridTriggers, AKinematicBodyOfGridTriggersHasNoBox2DBodyUntilItNeedsOne) {
    std::vector<std::string> journals[2];
    for (const bool gridOn : {true, false}) {
        SCOPED_TRACE(gridOn ? "grid triggers" : "Box2D sensors");
        SmallWorld small(gridOn);
        engine::PhysicsWorld& world = small.world;
        auto make = [&](const char* name, Vec2 at, BodyKind kind) -> engine::RigidBody& {
            engine::SceneObject& o = small.Make(name, at);
            auto& rb = o.Add<engine::RigidBody>();
            rb.SetKind(kind);
            rb.SetGravityScale(0.0f);
            o.Add<engine::CircleCollider>().SetTrigger(kind != BodyKind::Dynamic);
            return rb;
        };
        make("Player", {0.0f, 0.0f}, BodyKind::Dynamic);
        engine::RigidBody& enemy = make("Enemy", {5.0f, 0.0f}, BodyKind::Kinematic);
        engine::SceneObject& self = enemy.Owner();
        auto* trigger = self.Get<engine::CircleCollider>();
        EXPECT_EQ(world.BodyCount(), 2);
        EXPECT_EQ(world.Stats().box2dBodies, gridOn ? 1 : 2);
        EXPECT_EQ(trigger->InTriggerGrid(), gridOn);
        auto run = [&](int frames) { small.Run(frames); };
        run(2);
        self.SetPosition({0.3f, 0.0f});  // onto the player, by code
        run(2);
        EXPECT_EQ(enemy.Position(), (Vec2{0.3f, 0.0f}));
        enemy.SetSimulated(false);  // frozen: no exit, and nothing while away
        self.SetPosition({4.0f, 0.0f});
        run(2);
        self.SetPosition({0.2f, 0.0f});
        run(1);
        enemy.SetSimulated(true);  // back while overlapping: a fresh enter
        run(2);
        self.SetPosition({3.0f, 0.0f});
        run(2);
        EXPECT_EQ(world.Stats().box2dBodies, gridOn ? 1 : 2);

        // A velocity: Box2D moves it now, and the transform follows.
        enemy.SetVelocity({-10.0f, 0.0f});
        EXPECT_EQ(world.Stats().box2dBodies, 2);
        EXPECT_EQ(enemy.Velocity(), (Vec2{-10.0f, 0.0f}));
        EXPECT_EQ(trigger->InTriggerGrid(), gridOn);
        run(5);
        EXPECT_LT(self.Position().x, 2.5f);
        EXPECT_EQ(enemy.Position(), self.Position().xy());
        run(25);  // through the player and out the other side

        // Dynamic: its trigger leaves the grid for Box2D.
        enemy.SetKind(BodyKind::Dynamic);
        EXPECT_FALSE(trigger->InTriggerGrid());
        EXPECT_TRUE(trigger->Placement().fixture);
        journals[gridOn ? 0 : 1] = small.journal;
    }
    EXPECT_EQ(journals[0], journals[1]);
    const std::vector<std::string> firstFrames(journals[0].begin(),
                                               journals[0].begin() + std::min<size_t>(6, journals[0].size()));
    EXPECT_EQ(firstFrames, (std::vector<std::string>{"3:Player.enter:Enemy", "3:Enemy.enter:Player",
                                                     "8:Player.enter:Enemy", "8:Enemy.enter:Player",
                                                     "10:Player.exit:Enemy", "10:Enemy.exit:Player"}));
    EXPECT_EQ(journals[0].size(), 10u);  // and one more enter and exit as Box2D moves it through
}

// A dense crowd: hundreds of pairs touch at every step, and the colliders'
// joining order spans three bytes (half of them joined after seventy
// thousand others came and went), so a step's pairs are put in joining
// order across keys far apart. Both ways hear the same, in the same order.
TEST(GridTriggers, ADenseCrowdOfLongJoinedAndNewTriggersGivesTheSameContactsAsBox2DSensors) {
    std::vector<std::string> journals[2];
    int touching[2] = {0, 0};
    for (const bool gridOn : {true, false}) {
        SCOPED_TRACE(gridOn ? "grid triggers" : "Box2D sensors");
        SmallWorld small(gridOn);
        engine::Random random(5);
        std::vector<engine::SceneObject*> crowd;
        auto join = [&](int count) {
            for (int i = 0; i < count; ++i) {
                const std::string name = "C" + std::to_string(crowd.size());
                engine::SceneObject& o =
                    small.Make(name.c_str(), {random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f)});
                o.Add<engine::CircleCollider>().SetTrigger(true);
                crowd.push_back(&o);
            }
        };
        join(60);
        engine::SceneObject& churn = small.Make("Churn", {50.0f, 50.0f});
        auto& churning = churn.Add<engine::CircleCollider>();
        churning.SetTrigger(true);
        for (int i = 0; i < 70000; ++i) churning.SetEnabled(i % 2 != 0);  // each join takes a new place
        join(60);
        for (int f = 0; f < 40; ++f) {
            for (engine::SceneObject* o : crowd)
                o->Translate({random.Range(-0.4f, 0.4f), random.Range(-0.4f, 0.4f), 0.0f});
            small.Run(1);
            touching[gridOn ? 0 : 1] = std::max(touching[gridOn ? 0 : 1], small.world.Stats().touching);
        }
        journals[gridOn ? 0 : 1] = small.journal;
    }
    EXPECT_GT(touching[0], 200);
    EXPECT_EQ(touching[0], touching[1]);
    EXPECT_GT(journals[0].size(), 1000u);
    EXPECT_EQ(journals[0], journals[1]);
}

}  // namespace
