// The frame loop. One frame, in this order:
//
//   1. time      delta = last frame's duration, capped at 1/3 s, times the time scale
//   2. input     System::BeginFrame
//   3. physics   zero or more fixed steps of 0.02 s, from the accumulated delta:
//                OnPhysicsStep of every started component, then System::PhysicsStep,
//                which reports the step's contacts (OnTriggerEnter/Exit, OnCollisionEnter).
//                At most maxPhysicsSteps (4) a frame: the rest of a backlog is dropped,
//                and the first time two frames in a row drop some, the log says so
//   4. OnFirstFrame of components that have not had it (once in a life)
//   5. OnFrame
//   6. routines whose wait for seconds has run out
//   7. OnAfterFrame
//   8. routines waiting for the end of the frame
//   9. render    System::Render
//  10. destruction of the objects and components destroyed during the frame
//      (OnDisable, then OnDestroy), then System::EndFrame (the store's commit last, a StoreCommit system)
//
// Within a phase, components are called in creation order. Per-frame hooks
// (4, 5, 7 and the physics-step hook) run only for enabled components on
// objects active in the hierarchy; contact hooks also reach disabled ones.
// Each of those hooks walks its own list, which holds only the components
// whose class overrides it; a component that has declared itself idle
// (SetFrameHooksIdle) is skipped until it wakes, and one asleep
// (SleepFrameHooksUntil) until the frame clock reaches its time.
// Components created during a phase get their first frame in phase 4 of the
// next frame, or of this one if they were created before phase 4 ended.
#include "platform/core/scene.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "platform/core/field_copy.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/small_list.h"

namespace engine {

Scene::Scene() = default;

Scene::~Scene() {
    Clear();
}

void Scene::Clear() {
    // With the usual hooks, so components can let go of engine services.
    for (SceneObject* root : roots_) Destroy(root);
    RunDestruction();
    for (SceneObject* t : templates_) DeleteTree(t);
    templates_.clear();
}

Random& Scene::Rng() {
    if (random_) return *random_;
    if (!ownRandom_) ownRandom_ = std::make_unique<Random>(1);
    return *ownRandom_;
}

Prefs& Scene::Store() {
    if (store_) return *store_;
    if (!ownStore_) {
        // The store module registers the maker; a program that never links it
        // never uses a store either.
        if (!makeFallbackStore_)
            throw std::logic_error("Scene::Store: no store was set and no store module is linked");
        ownStore_ = makeFallbackStore_();
    }
    return *ownStore_;
}

SystemHandle Scene::AddSystem(System& system, SystemPhase phase) {
    RemoveSystem(system);
    // After the last system of this phase or an earlier one.
    size_t at = systems_.size();
    while (at > 0 && systemPhases_[at - 1] > phase) --at;
    systems_.insert(systems_.begin() + static_cast<std::ptrdiff_t>(at), &system);
    systemPhases_.insert(systemPhases_.begin() + static_cast<std::ptrdiff_t>(at), phase);
    system.Attached(*this);
    return SystemHandle(self_, &system);
}

void Scene::RemoveSystem(System& system) {
    for (size_t i = systems_.size(); i-- > 0;) {
        if (systems_[i] != &system) continue;
        systems_.erase(systems_.begin() + static_cast<std::ptrdiff_t>(i));
        systemPhases_.erase(systemPhases_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

SystemHandle::SystemHandle(SystemHandle&& other) noexcept
    : scene_(std::move(other.scene_)), system_(std::exchange(other.system_, nullptr)) {}

SystemHandle::~SystemHandle() {
    Reset();
}

SystemHandle& SystemHandle::operator=(SystemHandle&& other) noexcept {
    if (this != &other) {
        Reset();
        scene_ = std::move(other.scene_);
        system_ = std::exchange(other.system_, nullptr);
    }
    return *this;
}

void SystemHandle::Reset() {
    if (const std::shared_ptr<Scene*> scene = scene_.lock(); scene && system_)
        (*scene)->RemoveSystem(*system_);
    scene_.reset();
    system_ = nullptr;
}

// ---------------------------------------------------------------- objects

SceneObject& Scene::NewObject(std::string name, SceneObject* parent, bool live, const SceneObject* copyOf) {
    auto* o = new SceneObject(*this, std::move(name), live);
    if (copyOf) {
        o->tag_ = copyOf->tag_;
        o->activeSelf_ = copyOf->activeSelf_;
    }
    o->serial_ = nextSerial_++;
    o->parent_ = parent;
    (parent ? parent->children_ : (live ? roots_ : templates_)).push_back(o);
    o->activeInHierarchy_ = o->activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
    if (live) {
        ++objectCount_;
        o->listed_ = true;
        byName_.Add(o->name_, o, o->serial_);
        byTag_.Add(o->tag_, o, o->serial_);
    }
    return *o;
}

SceneObject& Scene::Create(std::string name, SceneObject* parent) {
    if (parent && !parent->live_) return NewObject(std::move(name), parent, false);
    return NewObject(std::move(name), parent, true);
}

SceneObject& Scene::CreateTemplate(std::string name) {
    return NewObject(std::move(name), nullptr, false);
}

SceneObject& Scene::CreateChild(SceneObject& parent, std::string name) {
    return Create(std::move(name), &parent);
}

SceneObject* Scene::Template(std::string_view name) const {
    for (SceneObject* t : templates_)
        if (t->name_ == name) return t;
    return nullptr;
}

void Scene::Register(Component& c) {
    c.serial_ = nextSerial_++;
    c.live_ = true;
    components_.Add(&c, c.object_, c.serial_, false);
    c.hooks_ = c.FrameHooks();
    if (c.hooks_ & kPhysicsStepHook) physicsStepList_.Add(&c, c.object_, c.serial_, c.idle_);
    if (c.hooks_ & kFrameHook) frameList_.Add(&c, c.object_, c.serial_, c.idle_);
    if (c.hooks_ & kAfterFrameHook) afterFrameList_.Add(&c, c.object_, c.serial_, c.idle_);
    if (constructing_ == 0 && c.object_->activeInHierarchy_) Activate(c);
}

// The object went active (or the component was added or enabled on an active object).
void Scene::Activate(Component& c) {
    if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
    }
    if (c.enabled_ && !c.enableSent_ && c.object_->activeInHierarchy_) {
        c.enableSent_ = true;
        c.OnEnable();
    }
    if (c.enabled_ && !c.started_) QueueFirstFrame(c);
}

// The object went inactive: the per-frame hooks stop, and its routines stop for good.
void Scene::Deactivate(Component& c) {
    if (c.enableSent_) {
        c.enableSent_ = false;
        c.OnDisable();
    }
    c.StopAllRoutines();
}

void Scene::QueueFirstFrame(Component& c) {
    if (c.startQueued_) return;
    c.startQueued_ = true;
    firstFrameQueue_.emplace_back(&c);
}

void Scene::Awaken(SceneObject& root) {
    if (!root.activeInHierarchy_) return;
    // A hook may add components (they wake as they come) but takes none
    // away before the end of the frame: walking by position, with the count
    // taken first, sees the components that were there.
    const size_t count = root.components_.size();
    for (size_t i = 0; i < count; ++i) Activate(*root.components_[i]);
    if (root.children_.empty()) return;
    const std::vector<SceneObject*> kids = root.children_;
    for (SceneObject* child : kids) Awaken(*child);
}

// ---------------------------------------------------------------- clones

SceneObject& Scene::CopyTree(const SceneObject& from, std::string name, SceneObject* parent,
                             std::vector<std::pair<Component*, Component*>>& pairs, HandleMap& remap) {
    // Listed under its own name, tag and active flag from the start: a
    // battle clones hundreds of objects a frame, and each change of one is
    // two updates of the lookups.
    SceneObject& o = NewObject(std::move(name), parent, true, &from);
    o.components_.reserve(from.components_.size());
    o.children_.reserve(from.children_.size());
    o.localPosition_ = from.localPosition_;
    o.localRotation_ = from.localRotation_;
    o.localScale_ = from.localScale_;
    remap.emplace_back(from.GetHandle().index, o.GetHandle());
    for (const auto& c : from.components_) {
        std::unique_ptr<Component> copy = c->NewEmpty();
        copy->enabled_ = c->enabled_;
        Component& added = o.Attach(std::move(copy));
        pairs.emplace_back(c.get(), &added);
        remap.emplace_back(c->GetHandle().index, added.GetHandle());
    }
    for (SceneObject* child : from.children_) CopyTree(*child, child->name_, &o, pairs, remap);
    return o;
}

SceneObject& Scene::Clone(const SceneObject& original, SceneObject* parent) {
    return Clone(original, original.localPosition_, original.localRotation_, parent);
}

SceneObject& Scene::Clone(const SceneObject& original, Vec3 position, float rotation, SceneObject* parent) {
    ++constructing_;
    // The scene's own lists, their storage kept from clone to clone: no hook
    // runs until Awaken, so no other clone can come between.
    std::vector<std::pair<Component*, Component*>>& pairs = clonePairs_;
    HandleMap& remap = cloneRemap_;
    pairs.clear();
    remap.clear();
    SceneObject& root = CopyTree(original, original.name_ + "(Clone)", nullptr, pairs, remap);
    root.localPosition_ = position;
    root.localRotation_ = rotation;

    // References into the copied tree follow the copy; the rest stay as they are.
    std::sort(remap.begin(), remap.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const RemapFn follow = [&remap](Handle h) {
        if (h.IsNull() || !Registry::Resolve(h)) return h;
        const auto it =
            std::lower_bound(remap.begin(), remap.end(), h.index,
                             [](const auto& entry, uint32_t index) { return entry.first < index; });
        return it != remap.end() && it->first == h.index ? it->second : h;
    };
    for (auto& [from, to] : pairs) CopyFields(*from, *to, follow);

    if (parent) root.SetParent(parent, true);
    --constructing_;
    Awaken(root);
    return root;
}

void Scene::EndConstruction(const std::vector<SceneObject*>& newRoots) {
    --constructing_;
    if (constructing_ > 0) return;
    for (SceneObject* root : newRoots) {
        if (!root->live_) continue;
        root->RefreshActive(root->parent_ ? root->parent_->activeInHierarchy_ : true);
        Awaken(*root);
    }
}

// ---------------------------------------------------------------- destruction

void Scene::Destroy(SceneObject* object) {
    if (!object || object->destroying_) return;
    if (object->children_.empty()) {  // most are leaves: no stack to walk
        object->destroying_ = true;
        destroyQueue_.emplace_back(object);
        return;
    }
    std::vector<SceneObject*> stack{object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->destroying_ = true;
        for (SceneObject* c : o->children_) stack.push_back(c);
    }
    destroyQueue_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (component) destroyComponentQueue_.emplace_back(component);
}

void Scene::RunDestruction() {
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        // Hooks below may destroy more; those are handled by the next round.
        std::vector<Ref<Component>> comps;
        std::swap(comps, destroyComponentQueue_);
        for (const Ref<Component>& ref : comps) {
            Component* c = ref.Get();
            if (!c || c->object_->destroying_) continue;  // goes with its object
            if (c->enableSent_) {
                c->enableSent_ = false;
                c->OnDisable();
            }
            if (c->created_) c->OnDestroy();
            c->StopAllRoutines();
            if (!(c = ref.Get())) continue;
            auto& list = c->object_->components_;
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it == list.end()) continue;
            if (c->live_) {
                Leaving leaving;
                leaving.Add(*c);
                Unlist(leaving);
            }
            SceneObject& owner = *c->object_;
            list.erase(it);
            owner.NoteContactListeners();
            WakeAll(owner);
        }

        std::vector<Ref<SceneObject>> objects;
        std::swap(objects, destroyQueue_);
        std::vector<SceneObject*> dying;
        std::vector<Ref<Component>> members;
        for (const Ref<SceneObject>& ref : objects) {
            SceneObject* root = ref.Get();
            if (!root) continue;
            bool underDying = false;
            for (SceneObject* p = root->parent_; p; p = p->parent_) underDying |= p->destroying_;
            if (underDying) continue;  // its ancestor takes it along

            members.clear();
            CollectComponents(*root, members);
            for (const Ref<Component>& m : members) {
                Component* c = m.Get();
                if (c && c->enableSent_) {
                    c->enableSent_ = false;
                    c->OnDisable();
                }
            }
            for (const Ref<Component>& m : members) {
                Component* c = m.Get();
                if (!c) continue;
                if (c->created_) c->OnDestroy();
                if ((c = m.Get())) c->StopAllRoutines();
            }
            if (!(root = ref.Get())) continue;
            // Out of the lookups before it goes inactive: they need not hear
            // of the flag of a tree that is about to go.
            Unindex(*root);
            root->RefreshActive(false);  // nothing further may call hooks on it
            dying.push_back(root);
        }
        // The trees leave their parents, the hook lists are updated once for
        // the whole round, then the memory is freed.
        Unlink(dying);
        Leaving leaving;
        for (SceneObject* root : dying) MarkDead(*root, leaving);
        Unlist(leaving);
        for (SceneObject* root : dying) DeleteTree(root);
    }
}

// Takes the roots out of their parents' child lists (or the scene's roots),
// each list closed up in one pass, however many of its members go.
// The siblings are told apart by address alone: a parent of thousands (the
// blood and the diamonds of a battle) is not read child by child.
void Scene::Unlink(const std::vector<SceneObject*>& roots) {
    std::vector<std::vector<SceneObject*>*> lists;
    for (SceneObject* root : roots) {
        auto* siblings = root->parent_ ? &root->parent_->children_ : (root->live_ ? &roots_ : &templates_);
        if (std::find(lists.begin(), lists.end(), siblings) == lists.end()) lists.push_back(siblings);
    }
    // One bit per leaving address, hashed, in a filter that stays in the
    // cache; only a sibling whose bit is set is looked for among them.
    constexpr unsigned kFilterBits = 12;
    auto bitOf = [](const SceneObject* o) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(o) * 0x9E3779B97F4A7C15ull) >>
                                   (64 - kFilterBits));
    };
    std::bitset<size_t{1} << kFilterBits> filter;
    for (SceneObject* root : roots) filter.set(bitOf(root));
    std::vector<SceneObject*> leaving = roots;
    std::sort(leaving.begin(), leaving.end());
    for (auto* list : lists)
        std::erase_if(*list, [&](SceneObject* o) {
            return filter.test(bitOf(o)) && std::binary_search(leaving.begin(), leaving.end(), o);
        });
    for (SceneObject* root : roots) root->parent_ = nullptr;
}

void Scene::CollectComponents(SceneObject& root, std::vector<Ref<Component>>& out) {
    for (auto& c : root.components_) out.emplace_back(c.get());
    for (SceneObject* child : root.children_) CollectComponents(*child, out);
}

void Scene::MarkDead(SceneObject& root, Leaving& leaving) {
    for (auto& c : root.components_) {
        if (!c->routines_.empty()) c->StopAllRoutines();
        if (c->live_) leaving.Add(*c);
        c->live_ = false;
    }
    for (SceneObject* child : root.children_) MarkDead(*child, leaving);
}

void Scene::Leaving::Add(const Component& c) {
    all.push_back(c.serial_);
    if (c.hooks_ & kPhysicsStepHook) physicsStep.push_back(c.serial_);
    if (c.hooks_ & kFrameHook) frame.push_back(c.serial_);
    if (c.hooks_ & kAfterFrameHook) afterFrame.push_back(c.serial_);
}

// Each hook list is searched only for the serials of its own members.
void Scene::Unlist(Leaving& leaving) {
    const std::pair<std::vector<uint64_t>*, ComponentList*> lists[] = {
        {&leaving.all, &components_},
        {&leaving.physicsStep, &physicsStepList_},
        {&leaving.frame, &frameList_},
        {&leaving.afterFrame, &afterFrameList_}};
    for (auto [serials, list] : lists) {
        if (serials->empty()) continue;
        std::sort(serials->begin(), serials->end());
        list->Remove(*serials);
    }
}

void Scene::DeleteTree(SceneObject* o) {
    for (SceneObject* c : o->children_) DeleteTree(c);
    o->children_.clear();
    Unindex(*o);
    if (o->live_) --objectCount_;
    delete o;
}

void Scene::Unindex(SceneObject& root) {
    if (root.listed_) {
        root.listed_ = false;
        byName_.Remove(root.name_, &root, root.serial_);
        byTag_.Remove(root.tag_, &root, root.serial_);
    }
    for (SceneObject* child : root.children_) Unindex(*child);
}

// ---------------------------------------------------------------- lookups

SceneObject* Scene::Find(std::string_view name) const {
    return byName_.FirstActive(name);
}
std::vector<SceneObject*> Scene::FindAll(std::string_view name) const {
    return byName_.AllActive(name);
}
SceneObject* Scene::FindWithTag(std::string_view tag) const {
    return byTag_.FirstActive(tag);
}
std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
    return byTag_.AllActive(tag);
}
void Scene::FindAllWithTag(std::string_view tag, std::vector<Ref<SceneObject>>& out) const {
    byTag_.AllActive(tag, out);
}

SceneObject* Scene::FindPath(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (SceneObject* root : roots_) {
        if (root->name_ != head) continue;
        if (slash == std::string_view::npos) return root;
        if (SceneObject* found = root->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// ---------------------------------------------------------------- contacts

namespace {
template <class Hook>
void SendToAll(SceneObject& to, Hook hook) {
    if (!to.ActiveInHierarchy()) return;
    // Only the components whose class has contact hooks are called (the
    // others' hooks do nothing), picked without reading the others.
    const auto& components = to.Components();
    const size_t n = components.size();
    SmallList<Component*, 8> list(n);
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
        if (to.MayHearContacts(i)) list[count++] = components[i].get();
    // One listener (an enemy's script): nothing for a hook to change before it.
    if (count == 1) {
        hook(*list[0]);
        return;
    }
    // Handles taken first: a hook may add or destroy components. Most objects
    // have a handful, so they fit on the stack (thousands of contacts a frame).
    SmallList<Ref<Component>, 8> refs(count);
    for (size_t i = 0; i < count; ++i) refs[i] = list[i];
    for (size_t i = 0; i < count; ++i)
        if (Component* c = refs[i].Get()) hook(*c);
}
}  // namespace

void Scene::SendTriggerEnter(SceneObject& to, const Contact& contact) {
    SendToAll(to, [&](Component& c) { c.OnTriggerEnter(contact); });
}
void Scene::SendTriggerExit(SceneObject& to, const Contact& contact) {
    SendToAll(to, [&](Component& c) { c.OnTriggerExit(contact); });
}
void Scene::SendCollisionEnter(SceneObject& to, const Contact& contact) {
    SendToAll(to, [&](Component& c) { c.OnCollisionEnter(contact); });
}

// ---------------------------------------------------------------- the frame

void Scene::RunFirstFrames() {
    // The queue may grow while we go: a first-frame hook may create objects.
    for (size_t i = 0; i < firstFrameQueue_.size(); ++i) {
        Component* c = firstFrameQueue_[i].Get();
        if (!c) continue;
        c->startQueued_ = false;
        if (c->started_ || !c->IsActiveAndEnabled()) continue;  // queued again when enabled
        c->started_ = true;
        c->OnFirstFrame();
    }
    firstFrameQueue_.clear();
}

void Scene::NoteIdle(Component& c) {
    if (c.hooks_ & kPhysicsStepHook) physicsStepList_.SetIdle(c.serial_, c.idle_);
    if (c.hooks_ & kFrameHook) frameList_.SetIdle(c.serial_, c.idle_);
    if (c.hooks_ & kAfterFrameHook) afterFrameList_.SetIdle(c.serial_, c.idle_);
}

void Scene::Sleep(Component& c, double clock) {
    const std::pair<uint8_t, ComponentList*> lists[] = {{kPhysicsStepHook, &physicsStepList_},
                                                        {kFrameHook, &frameList_},
                                                        {kAfterFrameHook, &afterFrameList_}};
    for (auto [hook, list] : lists) {
        if (!(c.hooks_ & hook)) continue;
        // From its own hook: the walk knows where it is, with no search.
        if (list == walking_ && walkSerial_ == c.serial_)
            list->SleepAt(walkIndex_, clock);
        else
            list->SetAsleep(c.serial_, clock);
    }
}

void Scene::Wake(Component& c) {
    if (c.hooks_ & kPhysicsStepHook) physicsStepList_.Wake(c.serial_);
    if (c.hooks_ & kFrameHook) frameList_.Wake(c.serial_);
    if (c.hooks_ & kAfterFrameHook) afterFrameList_.Wake(c.serial_);
}

void Scene::WakeAll(SceneObject& o) {
    for (const auto& c : o.components_) c->WakeFrameHooks();
}

double Scene::FrameClockPassed(const Component& c) const {
    const bool passed = frameWalkDone_ == time_.frame || (walking_ == &frameList_ && walkSerial_ > c.serial_);
    return passed ? time_.deltaSum : lastDeltaSum_;
}

namespace {
constexpr size_t kPrefetchAhead = 12;

// A component's first 128 bytes, whatever their place in the cache lines:
// its flags and what its class's per-frame visit reads first (an enemy's
// chase reads up to byte 112).
void PrefetchComponent(const Component* c) {
    const char* p = reinterpret_cast<const char*>(c);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 127);
}
}  // namespace

// Components are only appended during a frame; indexing by position with
// the count taken first keeps the loops safe and leaves newcomers out.
template <class Hook>
void Scene::CallEach(ComponentList& components, Hook hook) {
    const std::vector<Component*>& list = components.Entries();
    const std::vector<SceneObject*>& owners = components.Owners();
    const size_t n = list.size();
    const double clock = time_.deltaSum;
    walking_ = &components;
    for (size_t i = 0; i < n; ++i) {
        // The components and their objects are all over the heap: ask ahead
        // for both, the object's address taken from the list so that no
        // component is read early; not for those the walk will pass by (most
        // of a battle's diamonds), but for the sleepers that wake here (a
        // horde's animators).
        if (i + kPrefetchAhead < n && components.WillRun(i + kPrefetchAhead, clock)) {
            PrefetchComponent(list[i + kPrefetchAhead]);
            owners[i + kPrefetchAhead]->Prefetch();
        }
        if (components.Skips(i, clock)) continue;  // idle, asleep or gone: without a visit
        Component* c = list[i];
        if (c->started_ && c->enabled_ && owners[i]->activeInHierarchy_) {
            walkIndex_ = i;
            walkSerial_ = c->serial_;
            c->asleep_ = false;  // if it was, its time has come
            hook(*c);
        }
    }
    walking_ = nullptr;
    walkSerial_ = 0;
}

void Scene::RunPhysicsSteps(double gameSeconds) {
    physicsBacklog_ += gameSeconds;
    const double step = time_.fixedDelta;
    const float frameDelta = time_.delta;
    int steps = 0;
    bool dropped = false;
    while (physicsBacklog_ + 1e-9 >= step) {
        if (steps >= time_.maxPhysicsSteps) {
            // A backlog we cannot catch up with is dropped: slow motion, not a spiral.
            physicsBacklog_ = 0.0;
            dropped = true;
            break;
        }
        time_.inPhysicsStep = true;
        time_.delta = time_.fixedDelta;
        CallEach(physicsStepList_, [](Component& c) { c.OnPhysicsStep(); });
        for (System* s : systems_) s->PhysicsStep(*this, time_.fixedDelta);
        time_.inPhysicsStep = false;
        time_.delta = frameDelta;
        physicsBacklog_ -= step;
        ++steps;
    }
    if (physicsBacklog_ < 0.0) physicsBacklog_ = 0.0;
    if (!dropped) {
        droppedInARow_ = 0;
        return;
    }
    ++droppedStepFrames_;
    // One stall (a level loading) is not worth a line; frames that keep
    // coming slow are, once in the scene's life.
    if (++droppedInARow_ == 2 && !behindLogged_) {
        behindLogged_ = true;
        Log::Warning("The game is running behind: physics runs at most " +
                     std::to_string(time_.maxPhysicsSteps) +
                     " steps a frame, so it goes in slow motion until the frames are quick again");
    }
}

void Scene::RunFrame(double rawDelta) {
    const double raw = std::isfinite(rawDelta) && rawDelta > 0.0 ? rawDelta : 0.0;
    time_.frameDelta = raw;
    const double capped = std::min(raw, static_cast<double>(time_.maxDelta));
    time_.unscaledDelta = static_cast<float>(capped);
    time_.delta = static_cast<float>(capped * time_.timeScale);
    ++time_.frame;
    time_.time += capped * time_.timeScale;  // in double: a float sum would drift off whole seconds
    lastDeltaSum_ = time_.deltaSum;
    time_.deltaSum += time_.delta;
    scheduler_.BeginFrame(time_.frame, time_.time);

    for (System* s : systems_) s->BeginFrame(*this);

    RunPhysicsSteps(capped * time_.timeScale);

    RunFirstFrames();
    CallEach(frameList_, [](Component& c) { c.OnFrame(); });
    frameWalkDone_ = time_.frame;
    scheduler_.ResumeDueSeconds();
    CallEach(afterFrameList_, [](Component& c) { c.OnAfterFrame(); });
    scheduler_.ResumeEndOfFrame();

    for (System* s : systems_) s->Render(*this);
    RunDestruction();
    for (System* s : systems_) s->EndFrame(*this);
}

}  // namespace engine
