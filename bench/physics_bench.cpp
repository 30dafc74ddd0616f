// One physics step of a busy arena: 2,000 code-moved enemy triggers walking
// towards the player, and 200 bodies bouncing between four walls. The engine's
// step (transform sync, Box2D, write-back, contact dispatch) against a plain
// Box2D loop doing the same work, in the same run.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/core/scene.h"
#include "platform/physics/physics.h"

namespace {

// Runs one scripted arena in two ways, through the engine's components and straight on a b2World,
// and times a step of each. Both arenas take their starting points and walks from a Layout of
// their own, built from the same seed, and run the warm-up in their constructors, before any
// timing. A step moves the triggers, advances the physics and adds two to heard for a trigger
// contact that begins or ends; the benchmarks halve its growth. The comparison holds only while
// radius, walls, speeds and materials are changed on both sides together.
constexpr int kTriggers = 2000;
constexpr int kBodies = 200;
constexpr float kStep = 0.02f;
constexpr float kArena = 30.0f;  // walls at +-kArena
constexpr float kFar = 25.0f;    // triggers start between kNear and kFar from the centre
constexpr float kNear = 0.5f;    // and start over at kFar when they get this close
constexpr float kWalk = 2.0f;    // units a second
constexpr float kRadius = 0.3f;
// A hundred steps are two seconds: each trigger walks 4 units inwards, or starts over on the way,
// before anything is timed.
constexpr int kWarmUp = 100;

// Where everything starts, and where each trigger walks: the same for both arenas.
struct Layout {
    std::vector<float> angle, distance;
    std::vector<b2Vec2> bodyPos, bodyVel;

    Layout() {
        // The fixed seed makes the two arenas' layouts equal within a run. The order of the draws
        // counts too: one more draw for a trigger would move all that comes after it.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kTriggers; ++i) {
            angle.push_back(unit(rng) * 6.2831853f);
            distance.push_back(kNear + unit(rng) * (kFar - kNear));
        }
        for (int i = 0; i < kBodies; ++i) {
            // Each coordinate falls within 28 units of the centre. With its radius a body reaches
            // 28.3 at most, clear of the walls' inner faces at 29.5.
            bodyPos.push_back(
                {(unit(rng) * 2.0f - 1.0f) * (kArena - 2.0f), (unit(rng) * 2.0f - 1.0f) * (kArena - 2.0f)});
            const float a = unit(rng) * 6.2831853f;
            bodyVel.push_back({5.0f * std::cos(a), 5.0f * std::sin(a)});
        }
    }

    // Advances trigger i by one step and returns where it is now.
    b2Vec2 Walk(int i) {
        float& d = distance[static_cast<size_t>(i)];
        // Each call moves the trigger on by 2 * 0.02 = 0.04 units, so Walk must be called once per
        // trigger and step, or the arenas drift apart. A full walk from 25 down to 0.5 takes 613
        // steps.
        d -= kWalk * kStep;
        if (d < kNear) d = kFar;
        const float a = angle[static_cast<size_t>(i)];
        return {d * std::cos(a), d * std::sin(a)};
    }
};

// ---------------------------------------------------------------- through the engine

class Counter final : public engine::Component {
    HF_COMPONENT(Counter)
public:
    // Must be set as soon as the component is added: the hooks below write through it without a
    // null check.
    int* heard = nullptr;

protected:
    void OnTriggerEnter(const engine::Contact&) override { ++*heard; }
    void OnTriggerExit(const engine::Contact&) override { ++*heard; }
};

struct EngineArena {
    engine::PhysicsWorld world{{0.0f, 0.0f}};
    engine::Scene scene;
    Layout layout;
    std::vector<engine::SceneObject*> triggers;
    int heard = 0;

    EngineArena() {
        keptSystems.push_back(scene.AddSystem(world));
        const engine::Vec2 walls[] = {{kArena, 0}, {-kArena, 0}, {0, kArena}, {0, -kArena}};
        for (engine::Vec2 w : walls) {
            engine::SceneObject& o = scene.Create("Wall");
            o.SetPosition(engine::Vec3(w));
            // A wall on the x axis is 1 wide and 61 high, the others the reverse. Centred 30 units
            // out, they reach 30.5 and so overlap at the corners, leaving no gap for a body to
            // escape.
            o.Add<engine::BoxCollider>().SetSize(w.x != 0 ? engine::Vec2{1, 2 * kArena + 1}
                                                          : engine::Vec2{2 * kArena + 1, 1});
        }
        for (int i = 0; i < kTriggers; ++i) {
            engine::SceneObject& o = scene.Create("Zombie");
            const b2Vec2 p = layout.Walk(i);
            o.SetPosition({p.x, p.y, 0.0f});
            auto& c = o.Add<engine::CircleCollider>();
            c.SetRadius(kRadius);
            c.SetTrigger(true);
            o.Add<Counter>().heard = &heard;
            triggers.push_back(&o);
        }
        for (int i = 0; i < kBodies; ++i) {
            engine::SceneObject& o = scene.Create("Ball");
            const b2Vec2 p = layout.bodyPos[static_cast<size_t>(i)];
            o.SetPosition({p.x, p.y, 0.0f});
            auto& rb = o.Add<engine::RigidBody>();
            rb.SetGravityScale(0.0f);
            rb.SetVelocity(
                {layout.bodyVel[static_cast<size_t>(i)].x, layout.bodyVel[static_cast<size_t>(i)].y});
            auto& c = o.Add<engine::CircleCollider>();
            c.SetRadius(kRadius);
            c.SetFriction(0.0f);
            c.SetBounciness(1.0f);
            o.Add<Counter>().heard = &heard;
        }
        scene.RunFrame(0.0);  // first-frame hooks out of the way
        for (int i = 0; i < kWarmUp; ++i) Step();
    }

    void Move() {
        for (int i = 0; i < kTriggers; ++i) {
            const b2Vec2 p = layout.Walk(i);
            triggers[static_cast<size_t>(i)]->SetPosition({p.x, p.y, 0.0f});
        }
    }

    void Step() {
        Move();
        // Calls the world directly, so the scene's other per-frame work stays out of the
        // measurement.
        world.PhysicsStep(scene, kStep);
    }
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

// ---------------------------------------------------------------- plain Box2D

struct BareArena : b2ContactListener {
    b2World world{{0.0f, 0.0f}};
    Layout layout;
    std::vector<b2Body*> triggers;
    std::vector<b2Body*> bodies;
    std::vector<b2Vec2> bodyPos;
    struct Event {
        b2Fixture* a;
        b2Fixture* b;
        bool begin;
    };
    std::vector<Event> events;
    int heard = 0;

    void BeginContact(b2Contact* c) override {
        // Bodies bouncing off walls or each other are left out, since the engine's side counts
        // trigger hooks only. Events are queued because Box2D locks the world during its
        // callbacks.
        if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor())
            events.push_back({c->GetFixtureA(), c->GetFixtureB(), true});
    }
    void EndContact(b2Contact* c) override {
        if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor())
            events.push_back({c->GetFixtureA(), c->GetFixtureB(), false});
    }

    BareArena() {
        world.SetContactListener(this);
        b2BodyDef wallDef;
        // A default b2BodyDef is static, so one body at the origin carries all four walls, each
        // box offset to its place. SetAsBox takes half sizes: 0.5 by 30.5 is the engine arena's 1
        // by 61.
        b2Body* walls = world.CreateBody(&wallDef);
        b2PolygonShape box;
        box.SetAsBox(0.5f, kArena + 0.5f, {kArena, 0}, 0);
        walls->CreateFixture(&box, 0.0f);
        box.SetAsBox(0.5f, kArena + 0.5f, {-kArena, 0}, 0);
        walls->CreateFixture(&box, 0.0f);
        box.SetAsBox(kArena + 0.5f, 0.5f, {0, kArena}, 0);
        walls->CreateFixture(&box, 0.0f);
        box.SetAsBox(kArena + 0.5f, 0.5f, {0, -kArena}, 0);
        walls->CreateFixture(&box, 0.0f);

        b2CircleShape circle;
        circle.m_radius = kRadius;
        for (int i = 0; i < kTriggers; ++i) {
            b2BodyDef d;
            d.type = b2_dynamicBody;  // sensors need a dynamic side
            d.position = layout.Walk(i);
            d.gravityScale = 0.0f;
            d.fixedRotation = true;
            b2Body* b = world.CreateBody(&d);
            b2FixtureDef f;
            // CreateFixture clones the shape, so one local circle serves every fixture.
            f.shape = &circle;
            f.isSensor = true;
            f.density = 0.0f;
            b->CreateFixture(&f);
            triggers.push_back(b);
        }
        for (int i = 0; i < kBodies; ++i) {
            b2BodyDef d;
            d.type = b2_dynamicBody;
            d.position = layout.bodyPos[static_cast<size_t>(i)];
            d.linearVelocity = layout.bodyVel[static_cast<size_t>(i)];
            d.gravityScale = 0.0f;
            d.angularDamping = 0.05f;
            b2Body* b = world.CreateBody(&d);
            b2FixtureDef f;
            f.shape = &circle;
            f.density = 1.0f / (b2_pi * kRadius * kRadius);  // mass 1, as the engine's bodies
            // Box2D mixes friction by geometric mean and restitution by maximum, so 0 and 1 here
            // win over the walls' defaults and the bodies bounce without friction.
            f.friction = 0.0f;
            f.restitution = 1.0f;
            b->CreateFixture(&f);
            bodies.push_back(b);
        }
        // Step writes positions by index, so the vector needs its full size before the warm-up.
        bodyPos.resize(bodies.size());
        for (int i = 0; i < kWarmUp; ++i) Step();
    }

    void Step() {
        for (int i = 0; i < kTriggers; ++i) {
            b2Body* b = triggers[static_cast<size_t>(i)];
            b->SetTransform(layout.Walk(i), 0.0f);
            // SetTransform does not wake a body, and Box2D skips contacts between sleeping ones,
            // so a sleeping trigger's overlaps would go stale.
            b->SetAwake(true);
        }
        world.Step(kStep, 8, 3);
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i]->IsAwake()) bodyPos[i] = bodies[i]->GetPosition();
        heard += 2 * static_cast<int>(events.size());  // both sides hear of it
        events.clear();
    }
};

void BM_PhysicsStep_Engine(benchmark::State& state) {
    EngineArena arena;
    const int before = arena.heard;
    for (auto _ : state) arena.Step();
    // Halving removes the double count of the two sides, not of begin and end: a pair that meets
    // and parts still counts as two. The warm-up's events are subtracted, and kAvgIterations
    // divides by the steps.
    state.counters["contacts/step"] = benchmark::Counter(static_cast<double>(arena.heard - before) / 2.0,
                                                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStep_Engine)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStep_Box2D(benchmark::State& state) {
    BareArena arena;
    const int before = arena.heard;
    for (auto _ : state) arena.Step();
    state.counters["contacts/step"] = benchmark::Counter(static_cast<double>(arena.heard - before) / 2.0,
                                                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStep_Box2D)->Unit(benchmark::kMicrosecond);

// The same through a whole scene frame holding exactly one physics step.
void BM_PhysicsFrame_Engine(benchmark::State& state) {
    EngineArena arena;
    for (auto _ : state) {
        // Move and not Step, which would add a physics step of its own to the one inside the
        // frame.
        arena.Move();
        arena.scene.RunFrame(kStep);
    }
}
BENCHMARK(BM_PhysicsFrame_Engine)->Unit(benchmark::kMicrosecond);

}  // namespace
