#include "platform/physics/physics.h"

#include "platform/core/scene_file.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/trigger_grid.h"

namespace engine {

// A body and what it stands for: a user RigidBody, or the body made for the
// bare colliders of one object (one for its triggers, one for its solid ones).
// A body whose colliders all live in the trigger grid and that nothing but
// game code moves (bare triggers; a kinematic or static RigidBody at rest,
// such as an enemy) needs nothing of Box2D but a pose: it is that pose alone,
// with no Box2D body, until it needs one.
struct BodyAnchor {
    PhysicsWorld* world = nullptr;
    b2Body* body = nullptr;  // null: grid triggers only, posed by `xf`
    b2Transform xf;          // the pose of a body-less anchor
    bool simulated = true;   // a body-less user body's simulated flag
    SceneObject* object = nullptr;
    RigidBody* rb = nullptr;            // null: a bare collider's body
    bool trigger = false;               // bare bodies: holds the triggers
    int fixtures = 0;                   // its colliders, grid ones included
    std::vector<Collider*> gridRiders;  // those in the trigger grid
    size_t index = 0;                   // in Impl::anchors
    int boxFixtures = 0;                // its colliders that are Box2D fixtures
    size_t boxIndex = 0;                // in Impl::boxAnchors, while it has some
    uint32_t id = 0;                    // tells bodies apart in a ColliderPlacement
    // The body as we last left it, to spot moves made by the simulation.
    b2Vec2 bodyPos{0.0f, 0.0f};
    float bodyAngle = 0.0f;

    bool Enabled() const { return body ? body->IsEnabled() : simulated; }
};

namespace {

// What the walks over every body read first, dense and in the order of
// Impl::anchors: most bodies are poses alone (every enemy, every diamond on
// the map), and one whose object did not move costs a look at that object
// and nothing more.
struct AnchorPose {
    const SceneObject* object;
    // The transform as last synced, to spot moves made by game code.
    Vec2 pose;
    float rotation;
    bool poseAlone;  // no Box2D body
    bool userBody;   // a RigidBody's
};

constexpr float kMinMass = 1e-4f;
constexpr float kMinExtent = 1e-3f;
// Well above b2TestOverlap's tolerance (10 b2_epsilon) and the rounding of
// coordinates far from the origin.
constexpr float kOverlapMargin = b2_linearSlop;

// A layer's grid looked into by no more queries than this is not sorted
// into cells.
constexpr size_t kFlatQueries = 16;

// Anchors kept for reuse at most: a wave of kills' worth.
constexpr size_t kSpareAnchors = 1024;

// How many turns ahead the walks over every body ask for their memory.
constexpr size_t kPrefetchAhead = 8;

// An object's transform and flags: the lines SceneObject::Prefetch asks for.
void PrefetchObject(const SceneObject* o) {
    o->Prefetch();
}

b2BodyType ToB2(BodyKind kind) {
    switch (kind) {
        case BodyKind::Kinematic:
            return b2_kinematicBody;
        case BodyKind::Static:
            return b2_staticBody;
        case BodyKind::Dynamic:
            break;
    }
    return b2_dynamicBody;  // also for values a scene file got wrong
}

Collider* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}
BodyAnchor* AnchorOf(b2Body* b) {
    return reinterpret_cast<BodyAnchor*>(b->GetUserData().pointer);
}

b2AABB FixturesBox(b2Body& b) {
    b2AABB box;
    box.lowerBound = box.upperBound = b.GetPosition();
    for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext())
        for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) box.Combine(f->GetAABB(i));
    return box;
}

void WakeInside(b2World& world, const b2AABB& box) {
    struct Waker final : b2QueryCallback {
        bool ReportFixture(b2Fixture* f) override {
            if (f->GetBody()->GetType() != b2_staticBody) f->GetBody()->SetAwake(true);
            return true;
        }
    } waker;
    world.QueryAABB(&waker, box);
}

enum class ContactKind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter };

// A contact seen during the step, delivered after it: Box2D must not be
// changed from inside its callbacks, and game code changes everything.
struct PendingContact {
    ContactKind kind;
    Ref<Collider> a;
    Ref<Collider> b;
    uint32_t generationA;
    uint32_t generationB;
    Vec2 normal;  // from a to b, as Box2D has it
    Vec2 point;
    uint64_t pair = 0;  // triggers: the two serials, lower first (a's)
};

uint64_t PairKey(uint32_t a, uint32_t b) {
    return (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

// A trigger in the grid: its shape in its body's frame. The walks and the
// queries read GridBox and GridShape; this is read for a pair that touches
// and for shapes other than circles.
struct GridCollider {
    Collider* collider;
    BodyAnchor* anchor;
    // The anchor's pose, kept here to spare a lookup per step.
    const b2Transform* xf;
    bool circle;
    b2CircleShape round;
    b2PolygonShape box;

    const b2Shape& Shape() const { return circle ? static_cast<const b2Shape&>(round) : box; }
    // The polygon's box, a little wider than the shape: b2TestOverlap counts
    // shapes a hair apart as touching, and the box must not be the stricter
    // test.
    b2AABB PolygonBox() const {
        b2AABB aabb;
        box.ComputeAABB(&aabb, *xf, 0);
        aabb.lowerBound -= {kOverlapMargin, kOverlapMargin};
        aabb.upperBound += {kOverlapMargin, kOverlapMargin};
        return aabb;
    }
};

// What every step reads of each grid collider to box it, dense and in slot
// order: a step streams through tens of thousands of these (every diamond on
// the map), and a GridCollider, polygon and all, is eight times the size.
struct GridBox {
    const b2Transform* xf;  // GridCollider::xf
    b2Vec2 center;          // a circle's, in its body's frame
    float radius;           // a circle's; 0 for a box
    uint32_t body;          // its anchor's BodyAnchor::id
    uint16 category;        // its layer's bit
    bool enabled;           // its body is simulated
    // Whether Box2D would count it as moving: a bare trigger (as a sensor it
    // has a dynamic body of its own) or one on a dynamic body.
    bool moves;
    bool userBody;  // its anchor is a RigidBody's
};

// What a query reads of every box it finds, beside the box and in the same
// order: enough to turn a pair away, or to test two circles exactly, without
// a look at either collider, its anchor or its pose (the horde's thousands,
// spread over the heap).
struct GridShape {
    b2Vec2 center;  // a circle's, in world space, as b2Mul of its pose gives it
    float radius;   // a circle's; 0 for a box (tested through its GridCollider)
    uint32_t body;  // BodyAnchor::id: two colliders of one body never touch
    uint32_t slot;  // in the grid
    bool moves;
    bool userBody;
};

// Who a grid collider is, as a pair that touches records it, dense and in
// slot order: a touching pair then costs no look at either collider.
struct GridId {
    Handle handle;        // the Collider's
    uint32_t serial;      // Collider::serial_
    uint32_t generation;  // Collider::generation_
};

// The grid of one layer's triggers: a collider looks only in the grids of the
// layers it meets, so an enemy never even sees the other enemies.
struct LayerGrid {
    TriggerGrid cells;
    std::vector<b2AABB> boxes;      // this step's, of the colliders whose body is simulated
    std::vector<GridShape> shapes;  // box for box
};

int LayerOfBits(uint16 category) {
    return std::countr_zero(static_cast<unsigned>(category));
}

// Two colliders touching in this step, lower serial first.
struct GridPair {
    uint64_t key;
    Ref<Collider> a;
    Ref<Collider> b;
    uint32_t generationA;
    uint32_t generationB;
};

// Two bare bodies: not one thing moved by code (one object, or an object
// and its descendants).
bool BareApart(const BodyAnchor& a, const BodyAnchor& b) {
    return a.object != b.object && !a.object->IsChildOf(*b.object) && !b.object->IsChildOf(*a.object);
}

// Box2D's own rules for whether two fixtures may touch at all, and ours, for
// colliders whose layers meet: one side moves, not one body, and not one
// thing moved by code. The two bodies' anchors are read only when neither
// is a RigidBody's.
template <class AnchorOf>
bool MayTouch(const GridShape& x, const GridShape& y, AnchorOf anchorOf) {
    if (x.body == y.body || (!x.moves && !y.moves)) return false;
    return x.userBody || y.userBody || BareApart(anchorOf(x), anchorOf(y));
}

// One side of a contact, taken before any hook runs: hooks may move colliders.
struct Side {
    Ref<SceneObject> object;
    Ref<SceneObject> bodyObject;  // the RigidBody's object when it is another one
    Contact seen;                 // what the other side hears of this one
};

void Send(Scene& scene, ContactKind kind, SceneObject& to, const Contact& c) {
    switch (kind) {
        case ContactKind::TriggerEnter:
            scene.SendTriggerEnter(to, c);
            break;
        case ContactKind::TriggerExit:
            scene.SendTriggerExit(to, c);
            break;
        case ContactKind::CollisionEnter:
            scene.SendCollisionEnter(to, c);
            break;
    }
}

}  // namespace

struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter {
    explicit Impl(Vec2 gravity) : world({gravity.x, gravity.y}) {
        world.SetContactListener(this);
        world.SetContactFilter(this);
    }

    b2World world;
    CollisionLayers layers;
    std::vector<std::string> unknownLayers;  // told once each
    std::vector<std::unique_ptr<BodyAnchor>> anchors;
    std::vector<AnchorPose> poses;  // one for each of anchors, at its index
    // Those of them with Box2D fixtures: the few that look into the trigger
    // grid, without walking every enemy's body to find them.
    std::vector<BodyAnchor*> boxAnchors;
    std::unordered_map<const SceneObject*, std::array<BodyAnchor*, 2>> bare;  // [solid, trigger]
    // Anchors that left, kept for the next to come (a horde's kills and
    // births), their lists' room included.
    std::vector<std::unique_ptr<BodyAnchor>> spareAnchors;
    std::vector<Collider*> leaving;  // RigidBody::Leave's list
    std::vector<PendingContact> pending;
    std::vector<PendingContact> dispatching;
    bool stepping = false;  // contacts ending outside the step are fixtures leaving: not reported
    uint32_t nextSerial = 1;
    uint32_t nextBodyId = 1;

    // The trigger grid.
    bool gridOn = true;
    std::vector<GridCollider> grid;  // Collider::gridSlot_ indexes it
    std::vector<GridBox> gridBoxes;  // and this, slot for slot
    std::vector<GridId> gridIds;     // and this
    std::array<LayerGrid, CollisionLayers::kMaxLayers> layerGrids;
    std::vector<GridPair> overlaps;      // this step's, sorted by key
    std::vector<GridPair> lastOverlaps;  // the step before's
    int gridCandidates = 0;

    // The last step's pairs, kept only for measurements (KeepPairs).
    bool keepPairs = false;
    std::vector<std::pair<std::string, std::string>> gridPairs;  // the tags of both sides
    std::vector<std::pair<std::string, std::string>> turnedAway;

    void CountFixture(BodyAnchor& a, int delta) {
        const bool was = a.boxFixtures > 0;
        a.boxFixtures += delta;
        if (was == (a.boxFixtures > 0)) return;
        if (!was) {
            a.boxIndex = boxAnchors.size();
            boxAnchors.push_back(&a);
            return;
        }
        BodyAnchor* last = boxAnchors.back();
        boxAnchors[a.boxIndex] = last;
        last->boxIndex = a.boxIndex;
        boxAnchors.pop_back();
    }

    // The anchor's pose now lives elsewhere (a Box2D body came or went).
    void Repose(const BodyAnchor& a, const b2Transform* xf) {
        for (const Collider* c : a.gridRiders) {
            const auto slot = static_cast<size_t>(c->gridSlot_);
            grid[slot].xf = xf;
            gridBoxes[slot].xf = xf;
        }
    }

    void Push(ContactKind kind, b2Contact* contact, Vec2 normal = {}, Vec2 point = {}) {
        Collider* a = ColliderOf(contact->GetFixtureA());
        Collider* b = ColliderOf(contact->GetFixtureB());
        if (kind != ContactKind::CollisionEnter && b->serial_ < a->serial_)
            std::swap(a, b);  // no normal to turn
        pending.push_back(
            {kind, a, b, a->generation_, b->generation_, normal, point, PairKey(a->serial_, b->serial_)});
    }

    // How many queries each layer's grid will get this step, as the passes
    // of FindGridContacts make them.
    std::array<size_t, CollisionLayers::kMaxLayers> QueriesInto(uint16 present) const {
        std::array<size_t, CollisionLayers::kMaxLayers> queries{};
        for (int l = 0; l < CollisionLayers::kMaxLayers; ++l) {
            const size_t own = layerGrids[static_cast<size_t>(l)].boxes.size();
            if (!own) continue;
            if (layers.Mask(l) & (1u << l)) queries[static_cast<size_t>(l)] += own;
            uint32_t higher = static_cast<uint32_t>(layers.Mask(l) & present) & ~((2u << l) - 1);
            for (; higher; higher &= higher - 1) {
                const auto h = static_cast<size_t>(std::countr_zero(higher));
                const size_t other = layerGrids[h].boxes.size();
                if (own <= other)
                    queries[h] += own;
                else
                    queries[static_cast<size_t>(l)] += other;
            }
        }
        for (const BodyAnchor* a : boxAnchors) {
            if (!a->body->IsEnabled()) continue;
            for (const b2Fixture* f = a->body->GetFixtureList(); f; f = f->GetNext())
                for (uint32_t bits = f->GetFilterData().maskBits & present; bits; bits &= bits - 1)
                    ++queries[static_cast<size_t>(std::countr_zero(bits))];
        }
        return queries;
    }

    static GridId IdOf(const Collider& c) { return {c.GetHandle(), c.serial_, c.generation_}; }

    // Tests one candidate pair of the grid's step exactly: x a grid
    // collider or one of Box2D's (`fixture`, its shape and pose), y a grid
    // collider. Two circles (nearly every pair: enemies, bolts, loot) are
    // tested from their dense centres; the colliders are read only for a
    // pair that touches.
    void Consider(const GridShape& x, const b2Fixture* fixture, const GridShape& y) {
        ++gridCandidates;
        bool touch;
        if (x.radius != 0.0f && y.radius != 0.0f) {
            touch = CirclesOverlapAt(x.center, x.radius, y.center, y.radius);
        } else {
            const GridCollider& gy = grid[y.slot];
            if (fixture) {
                touch = b2TestOverlap(fixture->GetShape(), 0, &gy.Shape(), 0,
                                      fixture->GetBody()->GetTransform(), *gy.xf);
            } else {
                const GridCollider& gx = grid[x.slot];
                touch = b2TestOverlap(&gx.Shape(), 0, &gy.Shape(), 0, *gx.xf, *gy.xf);
            }
        }
        if (keepPairs) {
            const Collider* a = fixture ? ColliderOf(const_cast<b2Fixture*>(fixture)) : grid[x.slot].collider;
            gridPairs.emplace_back(a->Tag(), grid[y.slot].collider->Tag());
        }
        if (!touch) return;
        GridId lo = fixture ? IdOf(*ColliderOf(const_cast<b2Fixture*>(fixture))) : gridIds[x.slot];
        GridId hi = gridIds[y.slot];
        if (hi.serial < lo.serial) std::swap(lo, hi);
        overlaps.push_back({PairKey(lo.serial, hi.serial), Ref<Collider>::FromHandle(lo.handle),
                            Ref<Collider>::FromHandle(hi.handle), lo.generation, hi.generation});
    }

    void BeginContact(b2Contact* contact) override {
        if (!stepping) return;
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) {
            Push(ContactKind::TriggerEnter, contact);
            return;
        }
        b2WorldManifold m;
        contact->GetWorldManifold(&m);
        const Vec2 point =
            contact->GetManifold()->pointCount > 0 ? Vec2{m.points[0].x, m.points[0].y} : Vec2{};
        Push(ContactKind::CollisionEnter, contact, {m.normal.x, m.normal.y}, point);
    }

    void EndContact(b2Contact* contact) override {
        if (!stepping) return;
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
            Push(ContactKind::TriggerExit, contact);
    }

    // Bare colliders of one object, or of an object and its descendants, are
    // one thing moved by game code: they never touch each other.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const bool meet = Meet(fa, fb);
        if (!meet && keepPairs) turnedAway.emplace_back(ColliderOf(fa)->Tag(), ColliderOf(fb)->Tag());
        return meet;
    }
    bool Meet(b2Fixture* fa, b2Fixture* fb) {
        if (!b2ContactFilter::ShouldCollide(fa, fb)) return false;
        const BodyAnchor* a = AnchorOf(fa->GetBody());
        const BodyAnchor* b = AnchorOf(fb->GetBody());
        if (a->rb || b->rb) return true;
        return a->object != b->object && !a->object->IsChildOf(*b->object) &&
               !b->object->IsChildOf(*a->object);
    }
};

// ---------------------------------------------------------------- the world

PhysicsWorld::PhysicsWorld(Vec2 gravity) : impl_(std::make_unique<Impl>(gravity)) {}

PhysicsWorld::~PhysicsWorld() {
    for (auto& a : impl_->anchors) {
        if (a->rb) a->rb->anchor_ = nullptr;
        if (a->body)
            for (b2Fixture* f = a->body->GetFixtureList(); f; f = f->GetNext()) ColliderOf(f)->Forget();
        for (Collider* c : a->gridRiders) c->Forget();
    }
}

Vec2 PhysicsWorld::Gravity() const {
    const b2Vec2 g = impl_->world.GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
    impl_->world.SetGravity({gravity.x, gravity.y});
}

const CollisionLayers& PhysicsWorld::Layers() const {
    return impl_->layers;
}

void PhysicsWorld::SetLayers(const CollisionLayers& layers) {
    impl_->layers = layers;
    impl_->unknownLayers.clear();
    Rehome();
}

bool PhysicsWorld::GridTriggers() const {
    return impl_->gridOn;
}

void PhysicsWorld::SetGridTriggers(bool on) {
    if (on == impl_->gridOn) return;
    impl_->gridOn = on;
    Rehome();
}

// Every collider leaves and joins again, all leaving first: the bodies made
// for bare colliders go and come back as the new rules make them.
void PhysicsWorld::Rehome() {
    std::vector<Collider*> placed;
    for (const auto& a : impl_->anchors) {
        if (a->body)
            for (b2Fixture* f = a->body->GetFixtureList(); f; f = f->GetNext())
                placed.push_back(ColliderOf(f));
        placed.insert(placed.end(), a->gridRiders.begin(), a->gridRiders.end());
    }
    for (Collider* c : placed) Detach(*c);
    for (Collider* c : placed)
        if (c->WantsFixture()) Attach(*c);
}

int PhysicsWorld::LayerOf(const Collider& c) {
    const int layer = impl_->layers.Find(c.layer_);
    if (layer >= 0) return layer;
    // A world that names no layers puts everything on Default without a word.
    auto& told = impl_->unknownLayers;
    if (impl_->layers.Count() > 1 && std::find(told.begin(), told.end(), c.layer_) == told.end()) {
        told.push_back(c.layer_);
        Log::Warning("Unknown collision layer \"" + c.layer_ + "\" (on " + c.Owner().Name() +
                     "): it meets every layer");
    }
    return CollisionLayers::kDefault;
}

PhysicsStats PhysicsWorld::Stats() const {
    PhysicsStats s;
    s.bodies = static_cast<int>(impl_->anchors.size());
    s.contacts = impl_->world.GetContactCount() + impl_->gridCandidates;
    s.touching = static_cast<int>(impl_->lastOverlaps.size());
    s.gridColliders = static_cast<int>(impl_->grid.size());
    s.proxies = impl_->world.GetProxyCount();
    s.box2dBodies = impl_->world.GetBodyCount();
    for (const b2Contact* c = impl_->world.GetContactList(); c; c = c->GetNext())
        if (c->IsTouching()) ++s.touching;
    return s;
}

int PhysicsWorld::BodyCount() const {
    return static_cast<int>(impl_->anchors.size());
}

void PhysicsWorld::ForEachContact(const std::function<void(const Collider*, const Collider*)>& visit) const {
    for (b2Contact* c = impl_->world.GetContactList(); c; c = c->GetNext())
        visit(ColliderOf(c->GetFixtureA()), ColliderOf(c->GetFixtureB()));
}

void PhysicsWorld::ForEachPair(
    const std::function<void(std::string_view, std::string_view, PairSource)>& visit) const {
    for (b2Contact* c = impl_->world.GetContactList(); c; c = c->GetNext())
        visit(ColliderOf(c->GetFixtureA())->Tag(), ColliderOf(c->GetFixtureB())->Tag(), PairSource::Box2D);
    for (const auto& [a, b] : impl_->gridPairs) visit(a, b, PairSource::Grid);
    for (const auto& [a, b] : impl_->turnedAway) visit(a, b, PairSource::TurnedAway);
}

void PhysicsWorld::KeepPairs(bool keep) {
    impl_->keepPairs = keep;
    if (keep) return;
    impl_->gridPairs = {};
    impl_->turnedAway = {};
}

BodyAnchor& PhysicsWorld::AddAnchor(SceneObject& object, RigidBody* rb, bool trigger) {
    std::unique_ptr<BodyAnchor> anchor;
    if (impl_->spareAnchors.empty()) {
        anchor = std::make_unique<BodyAnchor>();
    } else {
        anchor = std::move(impl_->spareAnchors.back());
        impl_->spareAnchors.pop_back();
    }
    BodyAnchor& a = *anchor;
    a.world = this;
    a.id = impl_->nextBodyId++;
    a.object = &object;
    a.rb = rb;
    a.trigger = trigger;
    if (rb) a.simulated = rb->simulated_;

    const Vec3 p = object.Position();
    const float r = object.Rotation();
    a.xf.Set({p.x, p.y}, r * kDegToRad);
    a.bodyPos = a.xf.p;
    a.bodyAngle = r * kDegToRad;
    a.index = impl_->anchors.size();
    impl_->anchors.push_back(std::move(anchor));
    impl_->poses.push_back({&object, {p.x, p.y}, r, true, rb != nullptr});
    // Grid triggers need no more than a pose: a Box2D body would only make
    // every step of Box2D walk one more body (one per diamond on the map, one
    // per enemy in the horde).
    const bool bodyless = impl_->gridOn && (rb ? !rb->NeedsBox2D() : trigger);
    if (!bodyless) GiveBody(a);
    if (!rb) impl_->bare[&object][trigger ? 1 : 0] = &a;
    return a;
}

// A Box2D body at the anchor's pose, for a body that starts needing one: a
// fixture, a velocity, or a dynamic kind.
void PhysicsWorld::GiveBody(BodyAnchor& a) {
    b2BodyDef d;
    d.position = a.xf.p;
    d.angle = a.bodyAngle;
    d.userData.pointer = reinterpret_cast<uintptr_t>(&a);
    if (const RigidBody* rb = a.rb) {
        d.type = ToB2(rb->kind_);
        d.linearVelocity = {rb->velocity_.x, rb->velocity_.y};
        d.angularVelocity = rb->freezeRotation_ ? 0.0f : rb->angularVelocity_ * kDegToRad;
        d.linearDamping = rb->linearDrag_;
        d.angularDamping = rb->angularDrag_;
        d.fixedRotation = rb->freezeRotation_;
        d.gravityScale = rb->gravityScale_;
        d.enabled = rb->simulated_;
    } else {
        // Box2D needs a dynamic body for triggers to be seen by other
        // code-moved ones; it has no gravity and only sensors, so nothing ever
        // moves it.
        d.type = a.trigger && !impl_->gridOn ? b2_dynamicBody : b2_staticBody;
        d.gravityScale = 0.0f;
        d.fixedRotation = true;
    }
    a.body = impl_->world.CreateBody(&d);
    impl_->poses[a.index].poseAlone = false;
    a.bodyPos = a.body->GetPosition();
    // The grid's colliders follow the body's pose from now on.
    impl_->Repose(a, &a.body->GetTransform());
}

// A user body that Box2D no longer has anything to do with (no fixture, at
// rest, not dynamic: a body made kinematic after it was added) goes back to
// being a pose.
void PhysicsWorld::DropIdleBody(BodyAnchor& a) {
    RigidBody* rb = a.rb;
    if (!impl_->gridOn || !rb || !a.body || a.boxFixtures > 0) return;
    rb->PullState();
    if (rb->NeedsBox2D()) return;
    a.xf = a.body->GetTransform();
    a.bodyAngle = a.body->GetAngle();
    a.simulated = rb->simulated_;
    impl_->world.DestroyBody(a.body);  // it has no fixture: no contact ends
    a.body = nullptr;
    impl_->poses[a.index].poseAlone = true;
    impl_->Repose(a, &a.xf);
}

void PhysicsWorld::RemoveAnchor(BodyAnchor& a) {
    if (!a.rb) {
        auto it = impl_->bare.find(a.object);
        if (it != impl_->bare.end()) {
            it->second[a.trigger ? 1 : 0] = nullptr;
            if (!it->second[0] && !it->second[1]) impl_->bare.erase(it);
        }
    }
    if (a.boxFixtures > 0) impl_->CountFixture(a, -a.boxFixtures);
    if (a.body) impl_->world.DestroyBody(a.body);  // contacts end here, outside the step: no exits
    auto& list = impl_->anchors;
    auto& poses = impl_->poses;
    const size_t i = a.index;
    if (i + 1 != list.size()) {
        std::swap(list[i], list.back());
        poses[i] = poses.back();
        list[i]->index = i;
    }
    poses.pop_back();
    std::unique_ptr<BodyAnchor> gone = std::move(list.back());
    list.pop_back();
    if (impl_->spareAnchors.size() < kSpareAnchors) {
        std::vector<Collider*> room = std::move(gone->gridRiders);  // empty: its colliders have left
        *gone = BodyAnchor{};
        gone->gridRiders = std::move(room);
        impl_->spareAnchors.push_back(std::move(gone));
    }
}

BodyAnchor& PhysicsWorld::BareAnchor(SceneObject& object, bool trigger) {
    auto it = impl_->bare.find(&object);
    if (it != impl_->bare.end())
        if (BodyAnchor* a = it->second[trigger ? 1 : 0]) return *a;
    return AddAnchor(object, nullptr, trigger);
}

void PhysicsWorld::Attach(Collider& c) {
    if (c.InWorld()) return;
    SceneObject& owner = c.Owner();
    RigidBody* rb = nullptr;
    for (SceneObject* o = &owner; o && !rb; o = o->Parent()) {
        for (const auto& comp : o->Components()) {
            auto* r = ComponentCast<RigidBody>(comp.get());
            if (r && r->anchor_ && r->anchor_->world == this) {
                rb = r;
                break;
            }
        }
    }
    BodyAnchor& a = rb ? *rb->anchor_ : BareAnchor(owner, c.isTrigger_);

    // The shape in the body's frame, from the transforms (the body may not
    // have caught up with a move made this frame).
    const Vec3 scale = owner.LossyScale();
    Vec2 center{c.offset_.x * scale.x, c.offset_.y * scale.y};
    float angle = 0.0f;
    if (a.object != &owner) {
        const Vec3 world = owner.TransformPoint(Vec3(c.offset_));
        const Vec3 origin = a.object->Position();
        center = Rotate((world - origin).xy(), -a.object->Rotation());
        angle = (owner.Rotation() - a.object->Rotation()) * kDegToRad;
    }
    const ColliderShape shape = c.Shape();
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef def;
    if (shape.circle) {
        circle.m_p = {center.x, center.y};
        circle.m_radius = std::max(shape.radius * std::max(std::abs(scale.x), std::abs(scale.y)), kMinExtent);
        def.shape = &circle;
    } else {
        box.SetAsBox(std::max(0.5f * shape.size.x * std::abs(scale.x), kMinExtent),
                     std::max(0.5f * shape.size.y * std::abs(scale.y), kMinExtent), {center.x, center.y},
                     angle);
        def.shape = &box;
    }
    def.isSensor = c.isTrigger_;
    // Mass is set on the body; density only spreads it (for the inertia and
    // the centre of mass) over the solid shapes.
    def.density = (rb && !c.isTrigger_) ? 1.0f : 0.0f;
    def.friction = c.friction_;
    def.restitution = c.bounciness_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    const int layer = LayerOf(c);
    def.filter.categoryBits = static_cast<uint16>(1u << layer);
    def.filter.maskBits = impl_->layers.Mask(layer);

    c.serial_ = impl_->nextSerial++;
    ++c.generation_;
    // Triggers that code moves go to the grid; a dynamic body's stay with it
    // in Box2D, unless their layer keeps them in the grid.
    const bool dynamic = rb && rb->kind_ == BodyKind::Dynamic;
    if (impl_->gridOn && c.isTrigger_ && (!dynamic || impl_->layers.KeepsTriggersInGrid(layer))) {
        c.gridSlot_ = static_cast<int>(impl_->grid.size());
        const bool moves = !rb || dynamic;
        const b2Transform* xf = a.body ? &a.body->GetTransform() : &a.xf;
        impl_->grid.push_back({&c, &a, xf, shape.circle, circle, box});
        impl_->gridBoxes.push_back({xf, circle.m_p, shape.circle ? circle.m_radius : 0.0f, a.id,
                                    def.filter.categoryBits, a.Enabled(), moves, rb != nullptr});
        impl_->gridIds.push_back(Impl::IdOf(c));
        a.gridRiders.push_back(&c);
    } else {
        if (!a.body) GiveBody(a);
        c.fixture_ = a.body->CreateFixture(&def);
        impl_->CountFixture(a, +1);
    }
    c.anchor_ = &a;
    c.world_ = this;
    ++a.fixtures;
    if (rb) rb->ApplyMass();
}

void PhysicsWorld::Detach(Collider& c) {
    if (!c.InWorld()) return;
    BodyAnchor& a = *c.anchor_;
    if (c.fixture_) {
        a.body->DestroyFixture(c.fixture_);  // no exits: see Impl::stepping
        impl_->CountFixture(a, -1);
    } else
        RemoveFromGrid(c);  // its pairs end without an exit: see Live()
    c.Forget();
    --a.fixtures;
    if (a.rb) {
        a.rb->ApplyMass();
        DropIdleBody(a);
    } else if (a.fixtures == 0)
        RemoveAnchor(a);
}

void PhysicsWorld::RemoveFromGrid(Collider& c) {
    auto& grid = impl_->grid;
    auto& boxes = impl_->gridBoxes;
    auto& ids = impl_->gridIds;
    const auto slot = static_cast<size_t>(c.gridSlot_);
    if (slot + 1 != grid.size()) {
        grid[slot] = grid.back();
        boxes[slot] = boxes.back();
        ids[slot] = ids.back();
        grid[slot].collider->gridSlot_ = static_cast<int>(slot);
    }
    grid.pop_back();
    boxes.pop_back();
    ids.pop_back();
    auto& riders = c.anchor_->gridRiders;
    riders.erase(std::find(riders.begin(), riders.end(), &c));
    c.gridSlot_ = -1;
}

// A body that stops and starts being simulated ends its contacts silently and
// enters afresh where it overlaps, as Box2D does with its fixtures: its
// colliders count as new ones.
void PhysicsWorld::Reidentify(BodyAnchor& a) {
    auto renew = [this](Collider& c) {
        c.serial_ = impl_->nextSerial++;
        ++c.generation_;  // what it touched before is not reported, not even an exit
    };
    if (a.body)
        for (b2Fixture* f = a.body->GetFixtureList(); f; f = f->GetNext()) renew(*ColliderOf(f));
    for (Collider* c : a.gridRiders) {
        renew(*c);
        const auto slot = static_cast<size_t>(c->gridSlot_);
        impl_->gridBoxes[slot].enabled = a.Enabled();
        impl_->gridIds[slot] = Impl::IdOf(*c);
    }
}

// Colliders below a body that just came into the world move onto it, unless
// a nearer body holds them.
void PhysicsWorld::Adopt(BodyAnchor& a, SceneObject& o, bool top) {
    if (!top) {
        for (const auto& comp : o.Components()) {
            auto* r = ComponentCast<RigidBody>(comp.get());
            if (r && r->anchor_) return;
        }
    }
    for (const auto& comp : o.Components()) {
        auto* c = ComponentCast<Collider>(comp.get());
        if (c && c->InWorld() && c->anchor_ != &a) {
            Detach(*c);
            Attach(*c);
        }
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) Adopt(a, *o.Child(i), false);
}

void PhysicsWorld::PushTransforms() {
    const auto& anchors = impl_->anchors;
    auto& poses = impl_->poses;
    const size_t n = anchors.size();
    for (size_t i = 0; i < n; ++i) {
        // Thousands of objects spread over the heap: ask for them a few
        // turns ahead, and for the anchors of user bodies too: those are what
        // code moves every step (the horde), while bare triggers (the loot)
        // mostly lie still.
        if (i + kPrefetchAhead < n) {
            const AnchorPose& ahead = poses[i + kPrefetchAhead];
            PrefetchObject(ahead.object);
            if (ahead.userBody) __builtin_prefetch(anchors[i + kPrefetchAhead].get());
        }
        AnchorPose& at = poses[i];
        if (at.poseAlone) {
            // Grid triggers alone: the pose is all there is.
            const Vec3 p = at.object->Position();
            const float r = at.object->Rotation();
            if (p.x == at.pose.x && p.y == at.pose.y && r == at.rotation) continue;
            BodyAnchor& a = *anchors[i];
            if (!a.simulated) continue;
            at.pose = {p.x, p.y};
            at.rotation = r;
            a.bodyAngle = r * kDegToRad;
            a.xf.Set({p.x, p.y}, a.bodyAngle);
            continue;
        }
        BodyAnchor& a = *anchors[i];
        b2Body* b = a.body;
        if (!b->IsEnabled()) continue;
        // A code-moved body with nothing of it in Box2D (an enemy, whose
        // trigger is in the grid) need not be an island of its own every step.
        if (!b->GetFixtureList() && b->GetType() != b2_dynamicBody && b->IsAwake() &&
            b->GetLinearVelocity() == b2Vec2_zero && b->GetAngularVelocity() == 0.0f)
            b->SetAwake(false);
        const SceneObject& o = *a.object;
        const Vec3 p = o.Position();
        const float r = o.Rotation();
        if (p.x == at.pose.x && p.y == at.pose.y && r == at.rotation) continue;
        at.pose = {p.x, p.y};
        at.rotation = r;
        // A dynamic body whose triggers are in the grid is woken as it would
        // be with them as its fixtures: it moves the same either way.
        const bool wakes = b->GetType() == b2_dynamicBody && !a.gridRiders.empty();
        if (!b->GetFixtureList() && !wakes) {
            // Nothing of it in Box2D's broad phase (grid triggers at most):
            // nothing to wake, and no island to keep awake.
            b->SetTransform({p.x, p.y}, r * kDegToRad);
        } else if (b->GetType() == b2_staticBody) {
            // Box2D only updates a contact with an awake, non-static side: wake
            // whatever sleeps where the body was and where it goes.
            b2AABB around = FixturesBox(*b);
            b->SetTransform({p.x, p.y}, r * kDegToRad);
            around.Combine(FixturesBox(*b));
            WakeInside(impl_->world, around);
        } else {
            b->SetTransform({p.x, p.y}, r * kDegToRad);
            b->SetAwake(true);  // a sleeping body would miss its new contacts
        }
        a.bodyPos = b->GetPosition();
        a.bodyAngle = b->GetAngle();
    }
}

void PhysicsWorld::PullTransforms() {
    const auto& anchors = impl_->anchors;
    auto& poses = impl_->poses;
    const size_t n = anchors.size();
    for (size_t i = 0; i < n; ++i) {
        AnchorPose& at = poses[i];
        if (!at.userBody || at.poseAlone) continue;
        BodyAnchor& a = *anchors[i];
        b2Body* b = a.body;
        if (b->GetType() == b2_staticBody || !b->IsAwake() || !b->IsEnabled()) continue;
        SceneObject& o = *a.object;
        const b2Vec2 p = b->GetPosition();
        if (p.x != a.bodyPos.x || p.y != a.bodyPos.y) {
            o.SetPosition({p.x, p.y, o.Position().z});
            // Under a parent the transform round trip may round differently:
            // remember what the transform says, or the next push would see a move.
            at.pose = o.Parent() ? o.Position().xy() : Vec2{p.x, p.y};
            a.bodyPos = p;
        }
        const float angle = b->GetAngle();
        if (angle != a.bodyAngle) {
            o.SetRotation(angle * kRadToDeg);
            at.rotation = o.Rotation();
            a.bodyAngle = angle;
        }
    }
}

void PhysicsWorld::PhysicsStep(Scene& scene, float dt) {
    PushTransforms();
    FindGridContacts();  // at the poses Box2D tests its own contacts at
    impl_->stepping = true;
    impl_->world.Step(dt, kVelocityIterations, kPositionIterations);
    impl_->stepping = false;
    PullTransforms();
    // Triggers pair by pair in joining order, wherever they were found; then
    // collisions as Box2D found them. Most steps are in order already.
    auto before = [](const PendingContact& x, const PendingContact& y) {
        const bool xt = x.kind != ContactKind::CollisionEnter;
        const bool yt = y.kind != ContactKind::CollisionEnter;
        if (xt != yt) return xt;
        return xt && x.pair < y.pair;
    };
    if (!std::is_sorted(impl_->pending.begin(), impl_->pending.end(), before))
        std::stable_sort(impl_->pending.begin(), impl_->pending.end(), before);
    Dispatch(scene);
}

void PhysicsWorld::FindGridContacts() {
    Impl& w = *impl_;
    w.overlaps.clear();
    w.gridCandidates = 0;
    w.gridPairs.clear();
    w.turnedAway.clear();
    for (LayerGrid& lg : w.layerGrids) {
        lg.boxes.clear();
        lg.shapes.clear();
    }
    uint16 present = 0;  // layers with grid colliders
    const size_t count = w.gridBoxes.size();
    for (uint32_t slot = 0; slot < count; ++slot) {
        if (slot + kPrefetchAhead < count) __builtin_prefetch(w.gridBoxes[slot + kPrefetchAhead].xf);
        const GridBox& g = w.gridBoxes[slot];
        if (!g.enabled) continue;
        LayerGrid& lg = w.layerGrids[static_cast<size_t>(LayerOfBits(g.category))];
        b2Vec2 center{0.0f, 0.0f};
        if (g.radius != 0.0f) {
            // As b2CircleShape::ComputeAABB has it, without the virtual call.
            center = b2Mul(*g.xf, g.center);
            const float r = g.radius + kOverlapMargin;
            lg.boxes.push_back({{center.x - r, center.y - r}, {center.x + r, center.y + r}});
        } else {
            lg.boxes.push_back(w.grid[slot].PolygonBox());
        }
        lg.shapes.push_back({center, g.radius, g.body, slot, g.moves, g.userBody});
        present |= g.category;
    }
    if (present) {
        // A layer that only a few queries look into (the loot on the map: the
        // player and his pickup ring) is cheaper to test box by box than to
        // sort into cells.
        const std::array<size_t, CollisionLayers::kMaxLayers> queries = w.QueriesInto(present);
        for (size_t l = 0; l < w.layerGrids.size(); ++l) {
            LayerGrid& lg = w.layerGrids[l];
            if (lg.boxes.empty()) continue;
            if (queries[l] <= kFlatQueries)
                lg.cells.BuildFlat(lg.boxes);
            else
                lg.cells.Build(lg.boxes);
        }
        auto anchorOf = [&w](const GridShape& g) -> const BodyAnchor& { return *w.grid[g.slot].anchor; };
        auto consider = [&](const GridShape& x, const GridShape& y) {
            if (MayTouch(x, y, anchorOf)) w.Consider(x, nullptr, y);
        };
        // Grid against grid, each pair once. Two layers that meet: the
        // smaller crowd looks in the bigger one's grid (a few weapons among
        // thousands of enemies, not the other way round), the lower layer's
        // collider first either way. The layers of every pair here meet
        // both ways (the matrix is symmetric), which is all of Box2D's
        // filter there is to test.
        for (int l = 0; l < CollisionLayers::kMaxLayers; ++l) {
            const LayerGrid& low = w.layerGrids[static_cast<size_t>(l)];
            if (low.boxes.empty()) continue;
            uint32_t higher = static_cast<uint32_t>(w.layers.Mask(l) & present) & ~((2u << l) - 1);
            for (; higher; higher &= higher - 1) {
                const int h = std::countr_zero(higher);
                if (!w.layers.Meets(h, l)) continue;
                const LayerGrid& high = w.layerGrids[static_cast<size_t>(h)];
                if (low.boxes.size() <= high.boxes.size()) {
                    for (uint32_t i = 0; i < low.boxes.size(); ++i) {
                        const GridShape& x = low.shapes[i];
                        high.cells.Query(low.boxes[i], [&](uint32_t j) { consider(x, high.shapes[j]); });
                    }
                } else {
                    for (uint32_t j = 0; j < high.boxes.size(); ++j) {
                        const GridShape& y = high.shapes[j];
                        low.cells.Query(high.boxes[j], [&](uint32_t i) { consider(low.shapes[i], y); });
                    }
                }
            }
        }
        // Within a layer that meets itself: pairs from their lower index,
        // wide boxes met from the narrow side.
        for (int l = 0; l < CollisionLayers::kMaxLayers; ++l) {
            const LayerGrid& own = w.layerGrids[static_cast<size_t>(l)];
            if (own.boxes.empty() || !(w.layers.Mask(l) & (1u << l))) continue;
            for (uint32_t i = 0; i < own.boxes.size(); ++i) {
                const GridShape& x = own.shapes[i];
                const b2AABB& box = own.boxes[i];
                const bool wide = own.cells.IsWide(i);
                auto same = [&](uint32_t j) {
                    if (j <= i && (wide || !own.cells.IsWide(j))) return;
                    consider(x, own.shapes[j]);
                };
                if (!wide) own.cells.Query(box, same, false);
                for (uint32_t j : own.cells.WideBoxes())
                    if (Overlap(box, own.boxes[j])) same(j);
            }
        }
        // Box2D's colliders whose layers meet the grid's look for them there.
        for (const BodyAnchor* ptr : w.boxAnchors) {
            const BodyAnchor& a = *ptr;
            const b2Body* body = a.body;
            if (!body->IsEnabled()) continue;
            const bool moves = body->GetType() == b2_dynamicBody;
            for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
                const b2Filter& filter = f->GetFilterData();
                uint32_t layers = filter.maskBits & present;
                if (!layers) continue;
                const b2Shape& shape = *f->GetShape();
                const b2Transform& xf = body->GetTransform();
                b2AABB box;
                shape.ComputeAABB(&box, xf, 0);
                GridShape x{{0.0f, 0.0f}, 0.0f, a.id, 0, moves, a.rb != nullptr};
                if (shape.GetType() == b2Shape::e_circle) {
                    const auto& round = static_cast<const b2CircleShape&>(shape);
                    x.center = b2Mul(xf, round.m_p);
                    x.radius = round.m_radius;
                }
                for (; layers; layers &= layers - 1) {
                    const auto l = static_cast<size_t>(std::countr_zero(layers));
                    if (!(w.layers.Mask(static_cast<int>(l)) & filter.categoryBits)) continue;
                    const LayerGrid& lg = w.layerGrids[l];
                    lg.cells.Query(box, [&](uint32_t j) {
                        const GridShape& y = lg.shapes[j];
                        if (x.body == y.body || (!moves && !y.moves)) return;
                        if (!a.rb && !y.userBody && !BareApart(a, anchorOf(y))) return;
                        w.Consider(x, f, y);
                    });
                }
            }
        }
    }
    // New pairs enter, gone ones exit, in key order. A pair whose collider
    // left the world reads as gone; Dispatch drops its exit.
    std::sort(w.overlaps.begin(), w.overlaps.end(),
              [](const GridPair& x, const GridPair& y) { return x.key < y.key; });
    auto now = w.overlaps.begin();
    auto before = w.lastOverlaps.begin();
    auto push = [&w](ContactKind kind, const GridPair& p) {
        w.pending.push_back({kind, p.a, p.b, p.generationA, p.generationB, {}, {}, p.key});
    };
    while (now != w.overlaps.end() || before != w.lastOverlaps.end()) {
        if (before == w.lastOverlaps.end() || (now != w.overlaps.end() && now->key < before->key)) {
            push(ContactKind::TriggerEnter, *now++);
        } else if (now == w.overlaps.end() || before->key < now->key) {
            // A destroyed collider's exits would only be dropped (a bolt
            // gone at its first hit leaves one for every enemy it overlapped).
            if (before->a.Get() && before->b.Get()) push(ContactKind::TriggerExit, *before);
            ++before;
        } else {
            ++now;
            ++before;
        }
    }
    std::swap(w.overlaps, w.lastOverlaps);
}

// Still the collider that touched, still in the world, and its object still in play.
bool PhysicsWorld::Live(const Collider* c, uint32_t generation) {
    if (!c || !c->InWorld() || c->generation_ != generation || !c->anchor_->Enabled()) return false;
    const SceneObject& o = c->Owner();
    return !o.IsDestroying() && o.ActiveInHierarchy();
}

void PhysicsWorld::Dispatch(Scene& scene) {
    std::vector<PendingContact>& list = impl_->dispatching;
    list.clear();  // left over if a hook threw last time
    std::swap(list, impl_->pending);

    auto sideOf = [](Collider& c, Vec2 normal, Vec2 point) {
        Side s{&c.Owner(), nullptr, {&c, &c.Owner(), c.Tag(), normal, point}};
        if (c.anchor_->rb && &c.anchor_->rb->Owner() != &c.Owner()) s.bodyObject = &c.anchor_->rb->Owner();
        return s;
    };
    auto deliver = [&scene](ContactKind kind, const Side& to, const Contact& contact) {
        if (SceneObject* o = to.object.Get()) Send(scene, kind, *o, contact);
        if (SceneObject* o = to.bodyObject.Get()) Send(scene, kind, *o, contact);
    };

    for (size_t i = 0; i < list.size(); ++i) {
        // A big horde's contacts name colliders all over the heap: ask for
        // those of a contact a few ahead (a hook may destroy one meanwhile;
        // asking for memory is harmless even then).
        if (i + kPrefetchAhead < list.size()) {
            const PendingContact& ahead = list[i + kPrefetchAhead];
            for (const Collider* c : {ahead.a.Get(), ahead.b.Get()}) {
                if (!c) continue;
                __builtin_prefetch(c);
                __builtin_prefetch(&c->generation_);
            }
        }
        const PendingContact& e = list[i];
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        // The side that joined later first: most often the one gone since
        // (a bolt destroyed by its first hit, the rest of its pairs to drop).
        if (!Live(b, e.generationB) || !Live(a, e.generationA)) continue;
        // Box2D's normal points from a to b; each side gets it pointing away from the other.
        const Side sa = sideOf(*a, e.normal, e.point);
        const Side sb = sideOf(*b, -e.normal, e.point);
        deliver(e.kind, sa, sb.seen);
        deliver(e.kind, sb, sa.seen);
    }
    list.clear();
}

// ---------------------------------------------------------------- bodies

RigidBody::~RigidBody() {
    if (anchor_) Leave(false);
}

void RigidBody::Fields(FieldVisitor& f) {
    PullState();
    const auto before = std::make_tuple(kind_, simulated_, velocity_, angularVelocity_, gravityScale_, mass_,
                                        linearDrag_, angularDrag_, freezeRotation_);
    f("kind", kind_);
    f("simulated", simulated_);
    f("velocity", velocity_);
    f("angularVelocity", angularVelocity_);
    f("gravityScale", gravityScale_);
    f("mass", mass_);
    f("linearDrag", linearDrag_);
    f("angularDrag", angularDrag_);
    f("freezeRotation", freezeRotation_);
    const auto after = std::make_tuple(kind_, simulated_, velocity_, angularVelocity_, gravityScale_, mass_,
                                       linearDrag_, angularDrag_, freezeRotation_);
    if (anchor_ && before != after) ApplyAll();
}

void RigidBody::OnEnable() {
    if (anchor_) return;
    PhysicsWorld* world = GetScene().GetSystem<PhysicsWorld>();
    if (!world) return;
    anchor_ = &world->AddAnchor(Owner(), this, false);
    world->Adopt(*anchor_, Owner(), true);
    ApplyMass();
}

void RigidBody::OnDisable() {
    Leave(true);
}

// Out of the world; the colliders that stay go to the next body up, or to
// bodies of their own.
void RigidBody::Leave(bool rehome) {
    if (!anchor_) return;
    PullState();
    PhysicsWorld* world = anchor_->world;
    BodyAnchor* a = anchor_;
    // A list kept by the world: every enemy killed leaves through here.
    std::vector<Collider*> riders = std::move(world->impl_->leaving);
    riders.clear();
    if (a->body)
        for (b2Fixture* f = a->body->GetFixtureList(); f; f = f->GetNext()) riders.push_back(ColliderOf(f));
    const size_t firstInGrid = riders.size();
    riders.insert(riders.end(), a->gridRiders.begin(), a->gridRiders.end());
    for (size_t i = firstInGrid; i < riders.size(); ++i) world->RemoveFromGrid(*riders[i]);
    for (Collider* c : riders) c->Forget();
    anchor_ = nullptr;
    world->RemoveAnchor(*a);
    if (rehome)
        for (Collider* c : riders)
            if (c->WantsFixture()) world->Attach(*c);
    world->impl_->leaving = std::move(riders);
}

// A body that is its pose alone keeps its state here: it is at rest, so its
// velocities are the fields'.
void RigidBody::PullState() {
    if (!anchor_ || !anchor_->body) return;
    const b2Body* b = anchor_->body;
    velocity_ = {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    angularVelocity_ = b->GetAngularVelocity() * kRadToDeg;
}

// Whether Box2D has anything to do with this body beyond the fixtures it
// holds: move it (a velocity) or simulate it (a dynamic body).
bool RigidBody::NeedsBox2D() const {
    const bool turning = !freezeRotation_ && angularVelocity_ != 0.0f;
    return kind_ == BodyKind::Dynamic || velocity_ != Vec2{} || turning;
}

void RigidBody::EnsureBox2D() {
    if (anchor_ && !anchor_->body && NeedsBox2D()) anchor_->world->GiveBody(*anchor_);
}

void RigidBody::ApplyAll() {
    if (!anchor_) return;
    ApplyType();
    EnsureBox2D();
    if (b2Body* b = anchor_->body) {
        b->SetFixedRotation(freezeRotation_);
        b->SetLinearVelocity({velocity_.x, velocity_.y});
        b->SetAngularVelocity(freezeRotation_ ? 0.0f : angularVelocity_ * kDegToRad);
        b->SetGravityScale(gravityScale_);
        b->SetLinearDamping(linearDrag_);
        b->SetAngularDamping(angularDrag_);
    }
    SetSimulated(simulated_);
    ApplyMass();
}

// A body that starts or stops being dynamic takes its triggers into the grid
// or out of it.
void RigidBody::ApplyType() {
    PhysicsWorld* world = anchor_->world;
    b2Body* b = anchor_->body;
    if (!b) {
        // A pose alone becomes a Box2D body when it turns dynamic.
        if (kind_ != BodyKind::Dynamic) return;
        world->GiveBody(*anchor_);
        const std::vector<Collider*> triggers = anchor_->gridRiders;
        for (Collider* c : triggers) c->Refresh();
        return;
    }
    if (b->GetType() == ToB2(kind_)) return;
    const bool wasDynamic = b->GetType() == b2_dynamicBody;
    b->SetType(ToB2(kind_));
    if (!world->impl_->gridOn || wasDynamic == (kind_ == BodyKind::Dynamic)) return;
    std::vector<Collider*> triggers = anchor_->gridRiders;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (f->IsSensor()) triggers.push_back(ColliderOf(f));
    for (Collider* c : triggers) c->Refresh();
    world->DropIdleBody(*anchor_);
}

// Box2D derives mass from density; ours is set directly, and the shapes only
// decide how it is spread.
void RigidBody::ApplyMass() {
    if (!anchor_ || !anchor_->body) return;
    b2Body* b = anchor_->body;
    if (b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();
    b2MassData m;
    b->GetMassData(&m);
    const float mass = std::max(mass_, kMinMass);
    if (m.mass > 0.0f) m.I *= mass / m.mass;
    m.mass = mass;
    b->SetMassData(&m);
}

void RigidBody::SetKind(BodyKind kind) {
    kind_ = kind;
    if (!anchor_) return;
    ApplyType();
    ApplyMass();
}

void RigidBody::SetSimulated(bool simulated) {
    simulated_ = simulated;
    if (!anchor_ || anchor_->Enabled() == simulated) return;
    BodyAnchor& a = *anchor_;
    if (a.body)
        a.body->SetEnabled(simulated);
    else
        a.simulated = simulated;
    a.world->Reidentify(a);
}

Vec2 RigidBody::Velocity() const {
    if (!anchor_ || !anchor_->body) return velocity_;
    const b2Vec2 v = anchor_->body->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody::SetVelocity(Vec2 velocity) {
    velocity_ = velocity;
    EnsureBox2D();
    if (anchor_ && anchor_->body) anchor_->body->SetLinearVelocity({velocity.x, velocity.y});
}

float RigidBody::AngularVelocity() const {
    return anchor_ && anchor_->body ? anchor_->body->GetAngularVelocity() * kRadToDeg : angularVelocity_;
}

void RigidBody::SetAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = freezeRotation_ ? 0.0f : degreesPerSecond;
    EnsureBox2D();
    if (anchor_ && anchor_->body) anchor_->body->SetAngularVelocity(angularVelocity_ * kDegToRad);
}

void RigidBody::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (anchor_ && anchor_->body) anchor_->body->SetGravityScale(scale);
}

void RigidBody::SetMass(float mass) {
    mass_ = mass;
    ApplyMass();
}

void RigidBody::SetLinearDrag(float drag) {
    linearDrag_ = drag;
    if (anchor_ && anchor_->body) anchor_->body->SetLinearDamping(drag);
}

void RigidBody::SetAngularDrag(float drag) {
    angularDrag_ = drag;
    if (anchor_ && anchor_->body) anchor_->body->SetAngularDamping(drag);
}

void RigidBody::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (freeze) angularVelocity_ = 0.0f;
    if (!anchor_ || !anchor_->body) return;
    anchor_->body->SetFixedRotation(freeze);  // resets the mass data
    ApplyMass();
}

Vec2 RigidBody::Position() const {
    if (!anchor_) return Owner().Position().xy();
    const b2Vec2 p = anchor_->body ? anchor_->body->GetPosition() : anchor_->xf.p;
    return {p.x, p.y};
}

float RigidBody::Rotation() const {
    if (!anchor_) return Owner().Rotation();
    return (anchor_->body ? anchor_->body->GetAngle() : anchor_->bodyAngle) * kRadToDeg;
}

// Box2D pushes only dynamic bodies, and those always have a Box2D body.
void RigidBody::AddForce(Vec2 force) {
    if (anchor_ && anchor_->body && simulated_) anchor_->body->ApplyForceToCenter({force.x, force.y}, true);
}

void RigidBody::AddImpulse(Vec2 impulse) {
    if (anchor_ && anchor_->body && simulated_)
        anchor_->body->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
}

// ---------------------------------------------------------------- colliders

Collider::~Collider() {
    if (world_) world_->Detach(*this);
}

void Collider::Fields(FieldVisitor& f) {
    const auto before = std::make_tuple(isTrigger_, offset_, friction_, bounciness_, layer_, Shape());
    f("isTrigger", isTrigger_);
    f("offset", offset_);
    ShapeFields(f);
    f("friction", friction_);
    f("bounciness", bounciness_);
    f("layer", layer_);
    if (InWorld() && before != std::make_tuple(isTrigger_, offset_, friction_, bounciness_, layer_, Shape()))
        Refresh();
}

const std::string& Collider::Tag() const {
    return Owner().Tag();
}

ColliderPlacement Collider::Placement() const {
    ColliderPlacement p;
    if (!anchor_) return p;
    p.body = anchor_->id;
    p.bodyMass = anchor_->body ? anchor_->body->GetMass() : 0.0f;
    if (!fixture_) return p;
    p.fixture = true;
    p.sensor = fixture_->IsSensor();
    if (fixture_->GetType() == b2Shape::e_circle) p.radius = fixture_->GetShape()->m_radius;
    return p;
}

RigidBody* Collider::AttachedBody() const {
    return anchor_ ? anchor_->rb : nullptr;
}

void Collider::OnEnable() {
    if (PhysicsWorld* world = GetScene().GetSystem<PhysicsWorld>()) world->Attach(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Detach(*this);
}

void Collider::Refresh() {
    if (!world_) return;
    PhysicsWorld* world = world_;
    world->Detach(*this);
    if (WantsFixture()) world->Attach(*this);
}

// Enabled and really active: during a parent's hooks the children's
// in-hierarchy flags have not been updated yet, so look at each level.
bool Collider::WantsFixture() const {
    if (!Enabled() || Owner().IsTemplate() || Owner().IsDestroying()) return false;
    for (const SceneObject* o = &Owner(); o; o = o->Parent())
        if (!o->ActiveSelf()) return false;
    return true;
}

void Collider::Forget() {
    fixture_ = nullptr;
    gridSlot_ = -1;
    anchor_ = nullptr;
    world_ = nullptr;
    ++generation_;
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    Refresh();
}

void Collider::SetOffset(Vec2 offset) {
    if (offset == offset_) return;
    offset_ = offset;
    Refresh();
}

void Collider::SetLayer(std::string layer) {
    if (layer == layer_) return;
    layer_ = std::move(layer);
    Refresh();
}

void Collider::SetFriction(float friction) {
    friction_ = friction;
    if (fixture_) fixture_->SetFriction(friction);
}

void Collider::SetBounciness(float bounciness) {
    bounciness_ = bounciness;
    if (fixture_) fixture_->SetRestitution(bounciness);
}

void CircleCollider::SetRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    Refresh();
}

void BoxCollider::SetSize(Vec2 size) {
    if (size == size_) return;
    size_ = size;
    Refresh();
}

void RegisterPhysicsComponents() {
    ComponentTypes::Register<RigidBody>();
    ComponentTypes::Register<CircleCollider>();
    ComponentTypes::Register<BoxCollider>();
}

}  // namespace engine
