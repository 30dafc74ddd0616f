// Module physics (floor 2): the physics world, rigid bodies, colliders,
// collision layers and the triggers' broad phase. It includes core only.
// Who may include whom: CONVENTIONS.md; tools/check_includes.py checks it.
//
// 2D physics on Box2D: the world (a System stepped by the scene's fixed step),
// rigid bodies and colliders (components). World units are metres, one unit
// per metre; angles on the engine side are degrees.
//
// Each fixed step the world
//   1. pushes transforms that game code changed into Box2D (a teleport),
//   2. steps Box2D (8 velocity and 3 position iterations),
//   3. writes the pose of moving (dynamic, kinematic) bodies back to their
//      transforms, keeping z,
//   4. reports the step's contacts to the objects on both sides.
//
// Bodies. A collider joins the nearest RigidBody on its object or an ancestor,
// at its offset relative to that body. A collider with no RigidBody above it is
// moved by game code: it gets a body of its own that follows its transform.
// Such a bare trigger counts as moving (two code-moved triggers see each
// other); bare solid colliders count as static, so two of them report nothing
// to each other, like two static colliders (moving one by code wakes whatever
// sleeps around it, so its contacts stay current). Box2D's rule holds for user
// bodies too: kinematic and static bodies report nothing to each other,
// triggers included.
//
// The trigger grid. Triggers that game code moves (bare ones, and those on
// kinematic or static bodies: enemies, loot, zones), and those of a layer
// that CollisionLayers::KeepTriggersInGrid names even on a dynamic body (loot
// flying to the player), are not Box2D fixtures: they live in a uniform grid
// of the engine's own, rebuilt every step, and
// every collider whose layer meets theirs looks for them there, Box2D's
// included. A body that holds nothing but grid triggers and that Box2D would
// not move (bare triggers; a kinematic or static body at rest) is a pose
// alone, with no Box2D body, until it needs one: a solid collider, a
// velocity, the dynamic kind. Each step's overlapping pairs are compared with the last step's:
// new ones enter, gone ones exit. Poses are those Box2D tests its own
// contacts at: after the transforms are pushed, before the bodies move. What
// really collides, bounces or is pushed stays in Box2D. SetGridTriggers(false)
// keeps every collider in Box2D (as sensors); both ways report the same
// contacts at the same steps, in the same order.
//
// Order. A step's trigger contacts are delivered pair by pair in the order the
// colliders joined the world (a collider that rejoins is new), then its
// collisions in Box2D's order.
//
// Contacts. Trigger enter and exit when either side is a trigger, collision
// enter when neither is. Both sides hear of every contact: the collider's
// object, and the RigidBody's object too when the collider sits on a child.
// Contact::normal (collisions only) points away from the other collider,
// towards the receiving side; Contact::point is the first contact point.
// A contact whose delivery has begun reaches both sides (unless a receiver
// has gone inactive); an object destroyed or deactivated during the dispatch
// hears of no later contact, and objects being destroyed get none at all.
// A collider that leaves the world (disabled, deactivated, destroyed, body no
// longer simulated, shape edited) reports no exit, on either side; when it
// comes back while overlapping, both sides get a fresh enter.
//
// Triggers moved by code are tested where they are at each step: a trigger
// that moves further in one step than the two sizes together can pass through
// without a contact. At 0.02 s steps a bolt of radius 0.2 at 20 units/s moves
// 0.4 a step, well inside that.
//
// Transform scale is read when a collider joins the world; after changing the
// scale, the local transform of a child collider relative to its body, or the
// parent of a collider's object, call Collider::Refresh().
//
// Layers. Each collider names a layer of the world's CollisionLayers; pairs
// whose layers do not meet are never even considered by Box2D, so contacts
// that no hook would hear cost nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/physics/collision_layers.h"

class b2Fixture;

namespace engine {

class Collider;
class RigidBody;
struct BodyAnchor;

enum class BodyKind : int32_t { Dynamic = 0, Kinematic = 1, Static = 2 };

// What the world holds after its last step, for measurements.
struct PhysicsStats {
    int bodies = 0;
    int contacts = 0;       // candidate pairs: shapes whose boxes overlap and whose layers meet
    int touching = 0;       // of those, the ones really touching
    int gridColliders = 0;  // colliders in the trigger grid rather than in Box2D
    int proxies = 0;        // shapes in Box2D's broad phase (the grid's colliders are not)
    int box2dBodies = 0;    // of the bodies, those Box2D holds (a bare grid trigger needs none)
};

// Where a pair that ForEachPair lists was found.
enum class PairSource : uint8_t {
    Box2D,      // one of Box2D's contacts (a candidate pair: boxes overlap, layers meet)
    Grid,       // a candidate pair of the trigger grid's last step
    TurnedAway  // found by Box2D's broad phase in the last step, refused by the layers (or as one thing)
};

// What the world made of one collider, for tests and debug views.
struct ColliderPlacement {
    bool fixture = false;   // a Box2D fixture (false: in the trigger grid, or not in a world)
    uint32_t body = 0;      // the body it moves with: same number, same body; 0 when not in a world
    bool sensor = false;    // reports overlaps rather than colliding
    float radius = 0.0f;    ///< world units; circles only
    float bodyMass = 0.0f;  ///< kg, of the whole body it sits on
};

class PhysicsWorld final : public System {
public:
    SystemPhase Phase() const override { return SystemPhase::Physics; }
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    explicit PhysicsWorld(Vec2 gravity = {0.0f, -9.81f});
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    // Components still in the world let go of it; remove the world from the
    // scene before destroying it.
    ~PhysicsWorld() override;

    Vec2 Gravity() const;  ///< world units per second squared
    void SetGravity(Vec2 gravity);

    void PhysicsStep(Scene& scene, float dt) override;  ///< dt: seconds

    const CollisionLayers& Layers() const;
    // Colliders already in the world move to the new layers (as a Refresh():
    // no exits, fresh enters).
    void SetLayers(const CollisionLayers& layers);

    PhysicsStats Stats() const;

    bool GridTriggers() const;
    // Colliders already in the world move over (as a Refresh()).
    void SetGridTriggers(bool on);

    // Bodies in the world, the ones made for bare colliders included (those
    // of bare grid triggers are a pose alone, with nothing in Box2D).
    int BodyCount() const;
    // Box2D's candidate pairs as they stand, for measurements: the two
    // colliders of each pair (null for a shape of no collider's).
    void ForEachContact(const std::function<void(const Collider*, const Collider*)>& visit) const;
    // Every pair the last step looked at, for measurements, by the tags of
    // its two objects when it was found: Box2D's contacts, and, while
    // KeepPairs(true) holds, the grid's candidates and the pairs Box2D's
    // broad phase found and turned away.
    void ForEachPair(const std::function<void(std::string_view, std::string_view, PairSource)>& visit) const;
    // Off by default: keeping the lists costs a little every step.
    void KeepPairs(bool keep);

private:
    friend class RigidBody;
    friend class Collider;
    struct Impl;

    BodyAnchor& AddAnchor(SceneObject& object, RigidBody* rb, bool trigger);
    void GiveBody(BodyAnchor& anchor);
    void DropIdleBody(BodyAnchor& anchor);
    void RemoveAnchor(BodyAnchor& anchor);
    BodyAnchor& BareAnchor(SceneObject& object, bool trigger);
    void Attach(Collider& collider);
    void Detach(Collider& collider);
    void Rehome();
    void RemoveFromGrid(Collider& collider);
    void Reidentify(BodyAnchor& anchor);
    void FindGridContacts();
    int LayerOf(const Collider& collider);
    void Adopt(BodyAnchor& anchor, SceneObject& object, bool top);
    static bool Live(const Collider* collider, uint32_t generation);
    void PushTransforms();
    void PullTransforms();
    void Dispatch(Scene& scene);

    std::unique_ptr<Impl> impl_;
};

// The body exists while the component is enabled on an active object. A
// disabled RigidBody is as if absent: its colliders go to the next body up, or
// to bodies of their own. Velocity and the other fields are kept meanwhile.
class RigidBody final : public Component {
    HF_COMPONENT(RigidBody)
public:
    RigidBody() = default;
    ~RigidBody() override;

    void Fields(FieldVisitor& f) override;

    BodyKind Kind() const { return kind_; }
    void SetKind(BodyKind kind);
    // Cleared: the body neither moves nor touches anything.
    bool Simulated() const { return simulated_; }
    void SetSimulated(bool simulated);
    Vec2 Velocity() const;  ///< world units per second
    void SetVelocity(Vec2 velocity);
    float AngularVelocity() const;                    ///< degrees per second
    void SetAngularVelocity(float degreesPerSecond);  ///< degrees per second
    float GravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    float Mass() const { return mass_; }  ///< kg
    void SetMass(float mass);
    float LinearDrag() const { return linearDrag_; }  ///< per second: Box2D's linear damping
    void SetLinearDrag(float drag);
    float AngularDrag() const { return angularDrag_; }  ///< per second: Box2D's angular damping
    void SetAngularDrag(float drag);
    bool FreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    // The body's pose; the transform's when not in a world.
    Vec2 Position() const;   ///< world units
    float Rotation() const;  ///< degrees

    // A force on the centre of mass during the next physics step only.
    void AddForce(Vec2 force);  ///< N, applied for one fixed step
    // An instant change of momentum.
    void AddImpulse(Vec2 impulse);  ///< N·s

    bool InWorld() const { return anchor_ != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;

    bool NeedsBox2D() const;
    void EnsureBox2D();
    void ApplyAll();
    void ApplyMass();
    void ApplyType();
    void PullState();
    void Leave(bool rehome);

    BodyKind kind_ = BodyKind::Dynamic;
    bool simulated_ = true;
    Vec2 velocity_;
    float angularVelocity_ = 0.0f;
    float gravityScale_ = 1.0f;
    float mass_ = 1.0f;
    float linearDrag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;

    BodyAnchor* anchor_ = nullptr;
};

// What a collider's shape is made of, in the collider's own units.
struct ColliderShape {
    bool circle = true;
    float radius = 0.5f;    ///< world units
    Vec2 size{1.0f, 1.0f};  ///< world units
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    ~Collider() override;

    void Fields(FieldVisitor& f) final;

    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    Vec2 Offset() const { return offset_; }  ///< world units, in the collider's own frame
    void SetOffset(Vec2 offset);
    float Friction() const { return friction_; }
    void SetFriction(float friction);
    float Bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);
    // A name from the world's CollisionLayers; "Default" meets every layer.
    const std::string& Layer() const { return layer_; }
    void SetLayer(std::string layer);

    const std::string& Tag() const;
    // The user body this collider moves with; null for a bare collider.
    RigidBody* AttachedBody() const;
    // In a world, as a Box2D fixture or in the trigger grid: enabled, active,
    // and a world to be in.
    bool InWorld() const { return fixture_ != nullptr || gridSlot_ >= 0; }
    bool InTriggerGrid() const { return gridSlot_ >= 0; }
    ColliderPlacement Placement() const;
    // Rebuilds the fixture of a collider in the world from the current fields
    // and transforms; also what makes it join the right body after re-parenting.
    void Refresh();

protected:
    Collider() = default;
    virtual void ShapeFields(FieldVisitor& f) = 0;
    virtual ColliderShape Shape() const = 0;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class RigidBody;

    bool WantsFixture() const;
    void Forget();

    bool isTrigger_ = false;
    Vec2 offset_;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
    std::string layer_ = "Default";

    b2Fixture* fixture_ = nullptr;
    int gridSlot_ = -1;
    uint32_t serial_ = 0;  // order of joining the world; new on every join
    BodyAnchor* anchor_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    uint32_t generation_ = 0;  // changes whenever the fixture comes or goes
};

class CircleCollider final : public Collider {
    HF_COMPONENT(CircleCollider)
public:
    CircleCollider() = default;
    float Radius() const { return radius_; }  ///< world units, before the transform's scale
    void SetRadius(float radius);

protected:
    void ShapeFields(FieldVisitor& f) override { f("radius", radius_); }
    ColliderShape Shape() const override { return {true, radius_, {}}; }

private:
    float radius_ = 0.5f;
};

class BoxCollider final : public Collider {
    HF_COMPONENT(BoxCollider)
public:
    BoxCollider() = default;
    Vec2 Size() const { return size_; }  ///< world units, before the transform's scale
    void SetSize(Vec2 size);

protected:
    void ShapeFields(FieldVisitor& f) override { f("size", size_); }
    ColliderShape Shape() const override { return {false, 0.0f, size_}; }

private:
    Vec2 size_{1.0f, 1.0f};
};

// Makes RigidBody, CircleCollider and BoxCollider known to scene files.
void RegisterPhysicsComponents();

}  // namespace engine
