/*
 * Keeps a node's name, tag, active state and place in the tree in step with the lookups and lists
 * of its scene. SetActive and SetParent both end in RefreshActive, which walks down the subtree
 * and activates or deactivates the components of objects whose state changed. World position,
 * rotation and scale are not stored but computed through the chain of parents, so moving a parent
 * moves its descendants at once, and a deep node costs more to ask.
 */
#include "platform/core/scene_object.h"

#include <algorithm>
#include <iterator>

#include "platform/core/scene.h"
#include "platform/core/small_list.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name, bool live)
    : live_(live), scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetName(std::string name) {
    if (name == name_) return;
    // The lookup files the object under its old name, so it has to be taken out before name_
    // changes. Unlisted objects just change the string.
    if (listed_) scene_->byName_.Remove(name_, this, serial_);
    name_ = std::move(name);
    if (listed_) scene_->byName_.Add(name_, this, serial_);
}

void SceneObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    if (listed_) scene_->byTag_.Remove(tag_, this, serial_);
    tag_ = std::move(tag);
    if (listed_) scene_->byTag_.Add(tag_, this, serial_);
}

void SceneObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    activeSelf_ = active;
    // A root counts as having an active parent, so only its own flag decides.
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Recomputes the in-hierarchy flag of this subtree and tells the components
// whose object went active or inactive.
void SceneObject::RefreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive;
    const bool changed = now != activeInHierarchy_;
    // The flag changes before any hook runs, so hooks see the new state and the loop over the
    // children can tell when a hook has changed it again.
    SetActiveInHierarchy(now);
    // While the scene's constructing_ count is above zero the flags still move, but no component
    // is told.
    if (changed && live_ && scene_->constructing_ == 0) {
        // Snapshot: a hook may add components to this object. Most objects
        // have a handful, and every object destroyed comes through here.
        const size_t n = components_.size();
        SmallList<Component*, 8> list(n);
        for (size_t i = 0; i < n; ++i) list[i] = components_[i].get();
        for (size_t i = 0; i < n; ++i) {
            if (now)
                scene_->Activate(*list[i]);
            else
                scene_->Deactivate(*list[i]);
        }
    }
    if (children_.empty()) return;
    // A hook may re-parent or deactivate: walk a copy, and stop if our state moved on.
    std::vector<SceneObject*> kids = children_;
    for (SceneObject* child : kids) {
        if (activeInHierarchy_ != now) return;
        if (child->parent_ == this) child->RefreshActive(now);
    }
}

void SceneObject::SetActiveInHierarchy(bool active) {
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    if (!listed_) return;
    scene_->byName_.SetActive(name_, this, serial_, active);
    scene_->byTag_.SetActive(tag_, this, serial_, active);
}

// Scales, turns, then shifts, and hands the result to the parent. With scale 2, rotation 90 and
// position (5, 0), local (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
Vec3 SceneObject::TransformPoint(Vec3 local) const {
    const Vec2 scaled{local.x * localScale_.x, local.y * localScale_.y};
    const Vec2 turned = engine::Rotate(scaled, localRotation_);
    const Vec3 inParent{localPosition_.x + turned.x, localPosition_.y + turned.y,
                        localPosition_.z + local.z * localScale_.z};
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint in reverse, starting from the topmost parent. An axis with zero scale
// cannot be undone and gives 0 instead of a division by zero.
Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    const Vec3 d = inParent - localPosition_;
    const Vec2 turned = engine::Rotate(d.xy(), -localRotation_);
    auto div = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    return {div(turned.x, localScale_.x), div(turned.y, localScale_.y), div(d.z, localScale_.z)};
}

float SceneObject::Rotation() const {
    return parent_ ? parent_->Rotation() + localRotation_ : localRotation_;
}

// The angle is not wrapped: a world angle of 10 under a parent at 350 is stored as -340.
void SceneObject::SetRotation(float worldDegrees) {
    localRotation_ = parent_ ? worldDegrees - parent_->Rotation() : worldDegrees;
}

// A plain product per axis that ignores rotation, so a turned child of an unevenly scaled parent
// gets only an approximate world scale.
Vec3 SceneObject::LossyScale() const {
    if (!parent_) return localScale_;
    const Vec3 p = parent_->LossyScale();
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

Vec2 SceneObject::Right() const {
    return engine::Rotate({1.0f, 0.0f}, Rotation());
}
Vec2 SceneObject::Up() const {
    return engine::Rotate({0.0f, 1.0f}, Rotation());
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    if (parent && parent->live_ != live_) return;    // templates and the running scene stay apart
    // Read before parent_ changes, because these are computed through the old parent.
    const Vec3 worldPosition = Position();
    const float worldRotation = Rotation();
    const Vec3 worldScale = LossyScale();

    auto& oldList = parent_ ? parent_->children_ : (live_ ? scene_->roots_ : scene_->templates_);
    // From the back: most often a clone that has just been made, so the last.
    if (auto it = std::find(oldList.rbegin(), oldList.rend(), this); it != oldList.rend())
        oldList.erase(std::next(it).base());
    parent_ = parent;
    (parent_ ? parent_->children_ : (live_ ? scene_->roots_ : scene_->templates_)).push_back(this);

    if (keepWorld) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // LossyScale now speaks for the new parent: a world scale of 3 under a parent of 2 is
        // stored as 1.5. On an axis where the parent's scale is 0, the local scale is kept as it
        // was.
        const Vec3 ps = parent_ ? parent_->LossyScale() : Vec3{1, 1, 1};
        auto div = [](float v, float s, float keep) { return s != 0.0f ? v / s : keep; };
        localScale_ = {div(worldScale.x, ps.x, localScale_.x), div(worldScale.y, ps.y, localScale_.y),
                       div(worldScale.z, ps.z, localScale_.z)};
    }
    // Runs even when keepWorld is false, since the new parent may be inactive where the old one
    // was not.
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    // Each name is matched against direct children only. Without a slash, head is the whole path.
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (SceneObject* c : children_) {
        if (c->name_ != head) continue;
        if (slash == std::string_view::npos) return c;
        // Siblings may share a name, so a failed branch moves on to the next one: "A/B" finds B
        // under the second A when the first has none.
        if (SceneObject* found = c->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

// Bits follow positions in components_, so a removal shifts them. With listeners at 0 and 2
// (binary 101), removing the first component leaves the other at index 1 (binary 10).
void SceneObject::NoteContactListeners() {
    contactListeners_ = 0;
    for (size_t i = 0; i < components_.size() && i < kListenerBits; ++i)
        if (components_[i]->HearsContacts()) contactListeners_ |= 1u << i;
}

std::string SceneObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : (live_ ? name_ : "@" + name_);
}

Component& SceneObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    c->object_ = this;
    c->scene_ = scene_;
    c->typeIndex_ = Component::TypeIndexOf(typeid(ref));
    // The size before push_back is the index the component is about to take.
    if (components_.size() < kListenerBits && c->HearsContacts())
        contactListeners_ |= 1u << components_.size();
    components_.push_back(std::move(c));
    if (live_) {
        // ref stays valid after the move above, as only the pointer moved. Components of templates
        // are stored but not registered.
        scene_->Register(ref);
        scene_->WakeAll(*this);  // the asleep may want to know of the newcomer
    }
    return ref;
}

}  // namespace engine
