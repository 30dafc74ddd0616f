// Components: the behaviour attached to scene objects. Game scripts and the
// engine's own components (bodies, colliders, sprites, widgets) all derive
// from Component; the scene's frame loop is the only caller of the hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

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

// The per-frame hooks a component class overrides: the frame loop walks one
// list per hook and only puts a component on the lists of the hooks it has.
enum FrameHook : uint8_t {
    kPhysicsStepHook = 1,
    kFrameHook = 2,
    kAfterFrameHook = 4,
    kAllFrameHooks = kPhysicsStepHook | kFrameHook | kAfterFrameHook,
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
    Scene& GetScene() const { return *scene_; }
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

    // Which per-frame hooks the class overrides (HF_COMPONENT works it out;
    // a class written without it gets them all).
    virtual uint8_t FrameHooks() const { return kAllFrameHooks; }
    // Whether the class overrides a contact hook (OnTriggerEnter, OnTriggerExit,
    // OnCollisionEnter); HF_COMPONENT works it out, a class written without it
    // has them all. Contacts are only delivered to those that do.
    virtual bool HearsContacts() const { return true; }
    // Its per-frame hooks are being skipped (see SetFrameHooksIdle).
    bool FrameHooksIdle() const { return idle_; }
    // Asleep in the frame loop and not called since (see SleepFrameHooksUntil).
    bool FrameHooksAsleep() const { return asleep_; }
    // The class's number among the component classes met so far (set when attached).
    uint32_t TypeIndex() const { return typeIndex_; }
    // Numbers component classes densely, in the order they are first met.
    static uint32_t TypeIndexOf(const std::type_info& type);

protected:
    // A component with nothing to do in its per-frame hooks for now (a silent
    // sound, say) says so, and the frame loop skips it until it says otherwise.
    // Only for hooks that would do nothing at all: the game's rules still hold.
    void SetFrameHooksIdle(bool idle);
    // A component that knows it has nothing to do until some time has gone
    // by (an animation between two pictures) sleeps: the frame loop passes
    // it by until the frame clock (FrameTime::deltaSum) reaches `clock`, and
    // then calls it again in its place. It makes up for the frames it slept
    // through itself. Waking early (WakeFrameHooks, or SetFrameHooksIdle
    // false) is always allowed; an idle component does not fall asleep.
    void SleepFrameHooksUntil(double clock);
    void WakeFrameHooks();
    // The frame clock as of the last OnFrame walk that went past this
    // component: this frame's during the frame's later phases and between
    // frames, the last frame's before the walk (in the physics step, say).
    double FrameClockPassed() const;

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
    Scene* scene_ = nullptr;  // the owner's, kept here: hooks ask for it every frame
    uint64_t serial_ = 0;     // creation order: the order in which hooks are called
    bool enabled_ = true;
    bool created_ = false;     // OnCreate has run
    bool enableSent_ = false;  // OnEnable has run without a matching OnDisable
    bool started_ = false;     // OnFirstFrame has run (once in a life)
    bool startQueued_ = false;
    bool live_ = false;    // part of the running scene (not of a template)
    bool idle_ = false;    // the per-frame hooks are skipped (SetFrameHooksIdle)
    bool asleep_ = false;  // put to sleep (SleepFrameHooksUntil) and not called since
    uint8_t hooks_ = 0;    // FrameHooks(), taken when the scene registers it
    uint32_t typeIndex_ = 0;
    std::vector<RoutineId> routines_;
};

// `c` as a T, or null. By the class number: one dynamic_cast per pair of
// classes in the life of the process, then a table lookup.
template <class T>
T* ComponentCast(Component* c) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<Plain, Component>) {
        return c;
    } else if constexpr (!std::is_base_of_v<Component, Plain>) {
        return dynamic_cast<T*>(c);  // an interface beside Component
    } else {
        // By class number: 0 not asked yet, 1 yes, -1 no.
        static std::vector<int8_t> answers;
        const uint32_t k = c->TypeIndex();
        if (k >= answers.size()) answers.resize(k + 1, 0);
        int8_t& answer = answers[k];
        if (answer == 0) answer = dynamic_cast<Plain*>(c) ? 1 : -1;
        return answer > 0 ? static_cast<T*>(c) : nullptr;
    }
}

// Declares the type name and the factory of a component class:
//   class GameManager : public engine::Component { HF_COMPONENT(GameManager) ... };
#define HF_COMPONENT(Type)                                                              \
public:                                                                                 \
    static constexpr std::string_view kTypeName = #Type;                                \
    std::string_view TypeName() const override {                                        \
        return kTypeName;                                                               \
    }                                                                                   \
    std::unique_ptr<::engine::Component> NewEmpty() const override {                    \
        return std::make_unique<Type>();                                                \
    }                                                                                   \
    uint8_t FrameHooks() const override {                                               \
        return static_cast<uint8_t>(                                                    \
            (HF_OVERRIDES_HOOK(Type, OnPhysicsStep) ? ::engine::kPhysicsStepHook : 0) | \
            (HF_OVERRIDES_HOOK(Type, OnFrame) ? ::engine::kFrameHook : 0) |             \
            (HF_OVERRIDES_HOOK(Type, OnAfterFrame) ? ::engine::kAfterFrameHook : 0));   \
    }                                                                                   \
    bool HearsContacts() const override {                                               \
        return HF_OVERRIDES_CONTACT_HOOK(Type, OnTriggerEnter) ||                       \
               HF_OVERRIDES_CONTACT_HOOK(Type, OnTriggerExit) ||                        \
               HF_OVERRIDES_CONTACT_HOOK(Type, OnCollisionEnter);                       \
    }                                                                                   \
                                                                                        \
private:

// Whether `Type` (or a class between it and Component) overrides `Hook`: the
// member found by name is then declared in a class other than Component.
#define HF_OVERRIDES_HOOK(Type, Hook) \
    (!std::is_same_v<decltype(&Type::Hook), void (::engine::Component::*)()>)
#define HF_OVERRIDES_CONTACT_HOOK(Type, Hook) \
    (!std::is_same_v<decltype(&Type::Hook), void (::engine::Component::*)(const ::engine::Contact&)>)

}  // namespace engine
