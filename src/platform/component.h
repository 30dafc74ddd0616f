// Components: the behaviour attached to scene objects. Game scripts and the
// engine's own components (bodies, colliders, sprites, widgets) all derive
// from Component; the scene's frame loop is the only caller of the hooks.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/routine.h"

namespace engine {

class Scene;
class SceneObject;

// What a contact hook is told about the other side.
struct Contact {
    Ref<Component> otherCollider;
    Ref<SceneObject> otherObject;
    std::string otherTag;
    Vec2 normal;  // collisions: normal of the first contact point
    Vec2 point;   // collisions: position of the first contact point
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    virtual std::string_view TypeName() const = 0;
    // A default-constructed component of the same type (clones copy the fields into it).
    virtual std::unique_ptr<Component> NewEmpty() const = 0;
    // The scene-bound fields, in declaration order.
    virtual void Fields(FieldVisitor&) {}
    // What the component shows at run time beyond its fields (an animator's
    // current state): state dumps list it; scene files and clones leave it alone.
    virtual void RuntimeState(FieldVisitor&) {}

    SceneObject& Owner() const { return *object_; }
    Scene& GetScene() const;
    std::string RefName() const override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Starts a timed routine owned by this component. On an inactive object
    // nothing starts (as the object's routines could never run) and a warning is logged.
    RoutineId StartRoutine(std::string_view name, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(std::string_view name);
    void StopAllRoutines();
    const std::vector<RoutineId>& Routines() const { return routines_; }

    // Shorthands for the owner's lookups.
    template <class T>
    T* Get() const;

protected:
    // The hooks, in the words of the frame loop. See scene.cpp for their order.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnTriggerEnter(const Contact&) {}
    virtual void OnTriggerExit(const Contact&) {}
    virtual void OnCollisionEnter(const Contact&) {}
    virtual void OnDestroy() {}

private:
    friend class Scene;
    friend class SceneObject;
    friend class Scheduler;

    void ForgetRoutine(RoutineId id);

    SceneObject* object_ = nullptr;
    uint64_t serial_ = 0;        // creation order: the order in which hooks are called
    bool enabled_ = true;
    bool created_ = false;       // OnCreate has run
    bool enableSent_ = false;    // OnEnable has run without a matching OnDisable
    bool started_ = false;       // OnFirstFrame has run (once in a life)
    bool startQueued_ = false;
    bool live_ = false;          // part of the running scene (not of a template)
    std::vector<RoutineId> routines_;
};

// Declares the type name and the factory of a component class:
//   class GameManager : public engine::Component { HF_COMPONENT(GameManager) ... };
#define HF_COMPONENT(Type)                                                          \
public:                                                                             \
    static constexpr std::string_view kTypeName = #Type;                            \
    std::string_view TypeName() const override { return kTypeName; }                \
    std::unique_ptr<::engine::Component> NewEmpty() const override {                \
        return std::make_unique<Type>();                                            \
    }                                                                               \
                                                                                    \
private:

}  // namespace engine
