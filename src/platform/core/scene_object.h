// A node of the scene: name, tag, active flag, a 2D transform (position with
// a z that the engine carries along, rotation about z in degrees, scale),
// children, and components. Owned by its Scene; hold it through Ref<SceneObject>.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace engine {

class Scene;

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    Scene& GetScene() const { return *scene_; }
    std::string RefName() const override { return Path(); }

    const std::string& Name() const { return name_; }
    void SetName(std::string name);
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Part of a stored template rather than of the running scene.
    bool IsTemplate() const { return !live_; }
    // Destroy was called; the object is still there until the end of the frame.
    bool IsDestroying() const { return destroying_; }

    // Transform: local values are relative to the parent.
    Vec3 LocalPosition() const {
        return localPosition_;
    }  ///< the parent's units (world units at the top of the tree)
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    float LocalRotation() const { return localRotation_; }              ///< degrees, from the parent
    void SetLocalRotation(float degrees) { localRotation_ = degrees; }  ///< degrees, from the parent
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }

    // Inline: most objects are roots, and the horde asks thousands of times a frame.
    /// world units
    Vec3 Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
    /// world units
    void SetPosition(Vec3 world) { localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world; }
    float Rotation() const;                ///< degrees, counter-clockwise
    void SetRotation(float worldDegrees);  ///< degrees, counter-clockwise
    Vec3 LossyScale() const;
    Vec2 Right() const;                                        // the local x axis in world space, unit length
    Vec2 Up() const;                                           // the local y axis in world space, unit length
    void Rotate(float degrees) { localRotation_ += degrees; }  ///< degrees, counter-clockwise
    void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }  ///< world units
    // World point of a local point, and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Asks the memory for what a frame reads of this object (its flags and
    // its transform) ahead of reading it: a walk over thousands of objects
    // far apart on the heap calls it a few objects ahead of where it is.
    void Prefetch() const {
        __builtin_prefetch(this);
        __builtin_prefetch(reinterpret_cast<const char*>(&listed_));
    }

    SceneObject* Parent() const { return parent_; }
    // Re-parents; by default the world position, rotation and scale are kept.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // A descendant by name, or by a path of names separated by '/'.
    SceneObject* FindChild(std::string_view path) const;
    bool IsChildOf(const SceneObject& ancestor) const;
    std::string Path() const;

    // Components.
    template <class T, class... Args>
    T& Add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component& Attach(std::unique_ptr<Component> c);
    template <class T>
    T* Get() const {
        for (const auto& c : components_)
            if (T* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    // On this object or a descendant; active objects only unless asked otherwise.
    template <class T>
    T* GetInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = Get<T>()) return t;
        for (SceneObject* c : children_)
            if (T* t = c->GetInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Whether the component at `index` may hear contacts (its class has a
    // contact hook), known without reading the component: a contact reaches
    // only those, and a horde's contacts would otherwise visit every
    // component of every enemy touched.
    bool MayHearContacts(size_t index) const {
        return index >= kListenerBits || (contactListeners_ >> index & 1u) != 0;
    }

private:
    friend class Scene;
    SceneObject(Scene& scene, std::string name, bool live);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (SceneObject* c : children_) c->CollectInChildren<T>(out, includeInactive);
    }

    // Recounts contactListeners_ after a component has gone.
    void NoteContactListeners();
    void RefreshActive(bool parentActive);
    // Sets the flag and tells the scene's lookups.
    void SetActiveInHierarchy(bool active);

    // What a frame reads of thousands of objects (the flags the frame loop
    // checks, the transform the chase and the physics read and write) comes
    // first, up to listed_ in the object's first 64 bytes: one or two cache
    // lines an object, both asked for by Prefetch.
    SceneObject* parent_ = nullptr;
    Vec3 localPosition_;
    float localRotation_ = 0.0f;
    Vec3 localScale_{1.0f, 1.0f, 1.0f};
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool activeSelf_ = true;
    bool live_;
    bool listed_ = false;  // in the scene's lookups by name and tag (live and not yet dying)
    // Bit i: components_[i] hears contacts; those past the bits are always asked.
    static constexpr size_t kListenerBits = 32;
    uint32_t contactListeners_ = 0;
    Scene* scene_;
    uint64_t serial_ = 0;  // creation order
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::Get() const {
    return object_->Get<T>();
}

}  // namespace engine
