// Module core, the bottom floor: scenes, scene objects, components and
// their fields, routines, handles, scene files, the seeded random source, the
// log and the math. It includes no other module.
// Who may include whom: CONVENTIONS.md; tools/check_includes.py checks it.
//
// The running scene: owns the objects, the stored templates, the lookups, the
// routine scheduler, and the frame loop that calls the components' hooks.
// The frame order is documented at the top of scene.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/component_list.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace engine {

class Random;
class Prefs;
class Scene;

struct FrameTime {
    float delta = 0.0f;  ///< seconds of the last frame, scaled and capped; the fixed step inside physics steps
    float unscaledDelta = 0.0f;  ///< seconds: the same before the time scale
    double frameDelta = 0.0;  ///< seconds: the frame's duration as given to RunFrame, sanitised (replays feed it back)
    double time = 0.0;  ///< seconds of game time at the start of this frame's work
    uint64_t frame = 0;          // frames begun so far
    float timeScale = 1.0f;  ///< game seconds per real second
    float fixedDelta = 0.02f;  ///< seconds: the physics step
    float maxDelta = 1.0f / 3.0f;  ///< seconds: a stall must not teleport the game
    // Fixed steps one frame may run. A frame that needs more drops the rest of
    // its backlog, so an overloaded game runs its physics in slow motion
    // instead of spending ever longer frames catching up.
    int maxPhysicsSteps = 4;
    bool inPhysicsStep = false;
};

// An engine service that takes part in the frame: input, physics, rendering.
class System {
public:
    virtual ~System() = default;
    virtual void BeginFrame(Scene&) {}                // input, before anything else
    virtual void PhysicsStep(Scene&, float /*dt*/) {}  // after the physics-step hooks; reports contacts
    virtual void Render(Scene&) {}                    // after the end-of-frame routines
    virtual void EndFrame(Scene&) {}                  // after end-of-frame destruction
};

class Scene {
public:
    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // Objects of the running scene.
    SceneObject& Create(std::string name, SceneObject* parent = nullptr);
    // A stored template: an object tree that never runs, to be cloned.
    SceneObject& CreateTemplate(std::string name);
    // A child of a template object (or of a live object: then it is live too).
    SceneObject& CreateChild(SceneObject& parent, std::string name);
    SceneObject* Template(std::string_view name) const;
    const std::vector<SceneObject*>& Templates() const { return templates_; }

    // Clones `original` (a template or a live object) into the running scene,
    // named "<name>(Clone)". Without a position the original's own position and
    // rotation are used. Under a parent the clone keeps its world position.
    // References inside the cloned tree point at the clone's copies.
    SceneObject& Clone(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& Clone(const SceneObject& original, Vec3 position, float rotation, SceneObject* parent = nullptr);

    // Building several objects before any of them runs (scene files): between
    // the two calls no hook is called; the end wakes the given roots' trees.
    void BeginConstruction() { ++constructing_; }
    void EndConstruction(const std::vector<SceneObject*>& newRoots);
    // Runs the pending destruction now (outside a frame: scene loading, teardown).
    void FlushDestroyed() { RunDestruction(); }
    // Destroys every object and template now, with the usual hooks. Call it
    // while the engine services are still there; the destructor does it too.
    void Clear();

    // The object (and its subtree) disappears at the end of the frame.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);

    // Lookups among active objects of the running scene, in creation order.
    SceneObject* Find(std::string_view name) const;
    std::vector<SceneObject*> FindAll(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    // By path of names from a root ("Canvas/Menu/Play"), inactive objects included.
    SceneObject* FindPath(std::string_view path) const;
    const std::vector<SceneObject*>& Roots() const { return roots_; }
    size_t ObjectCount() const { return objectCount_; }
    // Live components in hook order.
    const std::vector<Component*>& Components() const { return components_.Items(); }
    // Frames that dropped physics steps over the cap, so far.
    uint64_t DroppedStepFrames() const { return droppedStepFrames_; }

    // Runs one frame. `rawDelta` is the real duration of the last frame.
    void RunFrame(double rawDelta);
    const FrameTime& Time() const { return time_; }
    void SetTimeScale(float scale) { time_.timeScale = scale < 0.0f ? 0.0f : scale; }

    // Contact hooks go to every component of the object, disabled ones included.
    void SendTriggerEnter(SceneObject& to, const Contact& c);
    void SendTriggerExit(SceneObject& to, const Contact& c);
    void SendCollisionEnter(SceneObject& to, const Contact& c);

    Scheduler& Routines() { return scheduler_; }
    Random& Rng();
    void SetRandom(Random* random) { random_ = random; }
    Prefs& Store();
    void SetStore(Prefs* store) { store_ = store; }

    void AddSystem(System& system) { systems_.push_back(&system); }
    void RemoveSystem(System& system);
    template <class T>
    T* GetSystem() const {
        for (System* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

private:
    friend class SceneObject;
    friend class Component;

    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, std::vector<SceneObject*>, StringHash, std::equal_to<>>;

    SceneObject& NewObject(std::string name, SceneObject* parent, bool live);
    void Register(Component& c);
    void Awaken(SceneObject& root);
    void Activate(Component& c);
    void Deactivate(Component& c);
    void QueueFirstFrame(Component& c);
    void RunFirstFrames();
    void RunPhysicsSteps(double gameSeconds);
    void NoteIdle(Component& c);  // c's idle flag changed
    template <class Hook>
    void CallEach(const ComponentList& list, Hook hook);
    void RunDestruction();
    void DeleteTree(SceneObject* o);
    static void CollectComponents(SceneObject& root, std::vector<Ref<Component>>& out);
    static void MarkDead(SceneObject& root, std::vector<uint64_t>& serials);
    void Unlist(std::vector<uint64_t>& serials);
    SceneObject& CopyTree(const SceneObject& from, SceneObject* parent,
                          std::vector<std::pair<Component*, Component*>>& pairs,
                          std::unordered_map<uint32_t, Handle>& remap);

    static void IndexAdd(Index& index, const std::string& key, SceneObject* o);
    static void IndexRemove(Index& index, const std::string& key, SceneObject* o);
    static SceneObject* FirstActive(const Index& index, std::string_view key);
    static std::vector<SceneObject*> AllActive(const Index& index, std::string_view key);

    FrameTime time_;
    double physicsBacklog_ = 0.0;
    uint64_t nextSerial_ = 1;
    int constructing_ = 0;  // > 0 while a clone is being put together: no hooks yet
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> templates_;
    size_t objectCount_ = 0;
    ComponentList components_;
    // The components of each per-frame hook, in creation order.
    ComponentList physicsStepList_;
    ComponentList frameList_;
    ComponentList afterFrameList_;
    uint64_t droppedStepFrames_ = 0;
    int droppedInARow_ = 0;
    bool behindLogged_ = false;
    std::vector<Ref<Component>> firstFrameQueue_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    Index byName_;
    Index byTag_;
    Scheduler scheduler_;
    std::vector<System*> systems_;
    Random* random_ = nullptr;
    Prefs* store_ = nullptr;
    std::unique_ptr<Random> ownRandom_;
    std::unique_ptr<Prefs> ownStore_;
};

}  // namespace engine
