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
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_list.h"
#include "platform/core/math.h"
#include "platform/core/object_index.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace engine {

class Random;
class Prefs;
class Scene;

struct FrameTime {
    float delta =
        0.0f;  ///< seconds of the last frame, scaled and capped; the fixed step inside physics steps
    float unscaledDelta = 0.0f;  ///< seconds: the same before the time scale
    double frameDelta =
        0.0;  ///< seconds: the frame's duration as given to RunFrame, sanitised (replays feed it back)
    double time = 0.0;  ///< seconds of game time at the start of this frame's work
    /// seconds: every frame's delta added up, this frame's included: the
    /// clock by which components asleep in the frame loop wake
    double deltaSum = 0.0;
    uint64_t frame = 0;            // frames begun so far
    float timeScale = 1.0f;        ///< game seconds per real second
    float fixedDelta = 0.02f;      ///< seconds: the physics step
    float maxDelta = 1.0f / 3.0f;  ///< seconds: a stall must not teleport the game
    // Fixed steps one frame may run. A frame that needs more drops the rest of
    // its backlog, so an overloaded game runs its physics in slow motion
    // instead of spending ever longer frames catching up.
    int maxPhysicsSteps = 4;
    bool inPhysicsStep = false;
};

// When a system takes its turn in each step of the frame. The scene calls its
// systems in this order, those of one phase in the order they were added, so
// the order of start-up code does not decide the order of a frame.
enum class SystemPhase : uint8_t {
    Physics,   // the physics world
    Events,    // recorded window events, queued before the window pumps them
    Window,    // the window pumps the system's event queue
    Media,     // assets, audio, the renderer
    Replay,    // replayed input, given before the input takes its snapshot
    Input,     // the input's snapshot of the frame
    Ui,        // the UI's routing, keyboard focus, the world labels
    Services,  // adverts, the recorder, the preloader, a game's own systems
    Store,     // the store's end-of-frame commit (StoreCommit), after everything else
};

// An engine service that takes part in the frame: input, physics, rendering.
class System {
public:
    virtual ~System() = default;
    // Its place in the frame (see SystemPhase); the scene asks when it is added.
    virtual SystemPhase Phase() const { return SystemPhase::Services; }
    // Called as the scene takes it in, before its first frame there.
    virtual void Attached(Scene&) {}
    virtual void BeginFrame(Scene&) {}                 // input, before anything else
    virtual void PhysicsStep(Scene&, float /*dt*/) {}  // after the physics-step hooks; reports contacts
    virtual void Render(Scene&) {}                     // after the end-of-frame routines
    virtual void EndFrame(Scene&) {}                   // after end-of-frame destruction
};

// Keeps a system on a scene: destroying (or resetting) the handle takes the
// system off again. Safe to outlive the scene.
class [[nodiscard]] SystemHandle {
public:
    SystemHandle() = default;
    SystemHandle(SystemHandle&& other) noexcept;
    SystemHandle& operator=(SystemHandle&& other) noexcept;
    ~SystemHandle();

    // Takes the system off its scene now.
    void Reset();
    explicit operator bool() const { return system_ != nullptr && !scene_.expired(); }

private:
    friend class Scene;
    SystemHandle(std::weak_ptr<Scene*> scene, System* system) : scene_(std::move(scene)), system_(system) {}

    std::weak_ptr<Scene*> scene_;
    System* system_ = nullptr;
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
    SceneObject& Clone(const SceneObject& original, Vec3 position, float rotation,
                       SceneObject* parent = nullptr);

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
    // The same as handles, into `out` (cleared first, its storage kept): a
    // list refreshed every frame reads no object.
    void FindAllWithTag(std::string_view tag, std::vector<Ref<SceneObject>>& out) const;
    // By path of names from a root ("Canvas/Menu/Play"), inactive objects included.
    SceneObject* FindPath(std::string_view path) const;
    const std::vector<SceneObject*>& Roots() const { return roots_; }
    size_t ObjectCount() const { return objectCount_; }
    // Live components in hook order.
    const std::vector<Component*>& Components() const { return components_.Items(); }
    // The first live component, in hook order, that `pick` takes; the list is
    // walked as it stands, holes left by this frame's destruction and all.
    template <class Pick>
    Component* FirstComponent(Pick pick) const {
        for (Component* c : components_.Entries())
            if (c && pick(*c)) return c;
        return nullptr;
    }
    // Frames that dropped physics steps over the cap, so far.
    uint64_t DroppedStepFrames() const { return droppedStepFrames_; }

    // Runs one frame. `rawDelta` is the real duration of the last frame.
    void RunFrame(double rawDelta);
    const FrameTime& Time() const { return time_; }
    void SetTimeScale(float scale) { time_.timeScale = scale < 0.0f ? 0.0f : scale; }

    // Contact hooks go to every component of the object whose class has
    // them (Component::HearsContacts), disabled ones included.
    void SendTriggerEnter(SceneObject& to, const Contact& c);
    void SendTriggerExit(SceneObject& to, const Contact& c);
    void SendCollisionEnter(SceneObject& to, const Contact& c);

    Scheduler& Routines() { return scheduler_; }
    Random& Rng();
    void SetRandom(Random* random) { random_ = random; }
    // The store components read and write: the one SetStore gave, or else an
    // in-memory one of this scene's own, made on first use by the maker the
    // store module registers. The scene never commits it: a StoreCommit
    // system does, at the end of each frame.
    Prefs& Store();
    void SetStore(Prefs* store) { store_ = store; }
    using StoreMaker = std::shared_ptr<Prefs> (*)();
    static void SetFallbackStoreMaker(StoreMaker make) { makeFallbackStore_ = make; }

    // Puts the system in the frame at its phase (its own, or the one given),
    // after the systems already there in that phase. Adding one that is
    // there moves it. The returned handle takes it off again.
    SystemHandle AddSystem(System& system) { return AddSystem(system, system.Phase()); }
    SystemHandle AddSystem(System& system, SystemPhase phase);
    // Takes it off now (its handle then does nothing).
    void RemoveSystem(System& system);
    const std::vector<System*>& Systems() const { return systems_; }
    template <class T>
    T* GetSystem() const {
        for (System* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

private:
    friend class SceneObject;
    friend class Component;

    // Tagged "Untagged" and active unless it copies the tag and the active
    // flag of `copyOf`.
    SceneObject& NewObject(std::string name, SceneObject* parent, bool live,
                           const SceneObject* copyOf = nullptr);
    void Register(Component& c);
    void Awaken(SceneObject& root);
    void Activate(Component& c);
    void Deactivate(Component& c);
    void QueueFirstFrame(Component& c);
    void RunFirstFrames();
    void RunPhysicsSteps(double gameSeconds);
    void NoteIdle(Component& c);  // c's idle flag changed
    void Sleep(Component& c, double clock);
    void Wake(Component& c);
    void WakeAll(SceneObject& o);  // its components came or went: the asleep look again
    double FrameClockPassed(const Component& c) const;
    template <class Hook>
    void CallEach(ComponentList& list, Hook hook);
    void RunDestruction();
    void DeleteTree(SceneObject* o);
    void Unindex(SceneObject& root);  // out of the lookups by name and tag, with its subtree
    void Unlink(const std::vector<SceneObject*>& roots);
    static void CollectComponents(SceneObject& root, std::vector<Ref<Component>>& out);
    // The serials of components leaving the scene, apart for each hook list:
    // most components are in none of those, and each search costs.
    struct Leaving {
        std::vector<uint64_t> all, physicsStep, frame, afterFrame;
        void Add(const Component& c);
    };
    static void MarkDead(SceneObject& root, Leaving& leaving);
    void Unlist(Leaving& leaving);
    // Originals' handle indices beside their copies' handles.
    using HandleMap = std::vector<std::pair<uint32_t, Handle>>;
    SceneObject& CopyTree(const SceneObject& from, std::string name, SceneObject* parent,
                          std::vector<std::pair<Component*, Component*>>& pairs, HandleMap& remap);

    FrameTime time_;
    double physicsBacklog_ = 0.0;
    uint64_t nextSerial_ = 1;
    int constructing_ = 0;  // > 0 while a clone is being put together: no hooks yet
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> templates_;
    size_t objectCount_ = 0;
    mutable ComponentList components_;  // closed up when asked for
    // The components of each per-frame hook, in creation order.
    ComponentList physicsStepList_;
    ComponentList frameList_;
    ComponentList afterFrameList_;
    // The walk under way: its list, and the entry being called and its serial.
    ComponentList* walking_ = nullptr;
    size_t walkIndex_ = 0;
    uint64_t walkSerial_ = 0;
    uint64_t frameWalkDone_ = 0;  // the last frame whose OnFrame walk has ended
    double lastDeltaSum_ = 0.0;   // the frame clock before this frame's delta
    uint64_t droppedStepFrames_ = 0;
    int droppedInARow_ = 0;
    bool behindLogged_ = false;
    std::vector<std::pair<Component*, Component*>> clonePairs_;  // a clone's originals and copies
    HandleMap cloneRemap_;
    std::vector<Ref<Component>> firstFrameQueue_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    ObjectIndex byName_;
    ObjectIndex byTag_;
    Scheduler scheduler_;
    std::vector<System*> systems_;                                   // in frame order
    std::vector<SystemPhase> systemPhases_;                          // beside systems_
    std::shared_ptr<Scene*> self_ = std::make_shared<Scene*>(this);  // what handles watch
    Random* random_ = nullptr;
    Prefs* store_ = nullptr;
    std::unique_ptr<Random> ownRandom_;
    std::shared_ptr<Prefs> ownStore_;  // shared: its deleter comes from the store module
    static inline StoreMaker makeFallbackStore_ = nullptr;
};

}  // namespace engine
