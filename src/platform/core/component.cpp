#include "platform/core/component.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace engine {

Component::~Component() {
    // Routines normally end with the object's deactivation or destruction;
    // this catches a component that goes away by other means (scene teardown).
    if (object_ && !routines_.empty()) StopAllRoutines();
}

uint32_t Component::TypeIndexOf(const std::type_info& type) {
    // By the type's address first: every clone asks for each of its
    // components, and the type's name is slow to hash and compare. Two
    // addresses can name one type (across shared libraries), so the name
    // decides the number.
    static std::unordered_map<const std::type_info*, uint32_t> byAddress;
    if (const auto known = byAddress.find(&type); known != byAddress.end()) return known->second;
    static std::unordered_map<std::type_index, uint32_t> numbers;
    const uint32_t number = numbers.try_emplace(type, static_cast<uint32_t>(numbers.size())).first->second;
    byAddress.emplace(&type, number);
    return number;
}

void Component::SetFrameHooksIdle(bool idle) {
    if (idle == idle_) return;
    idle_ = idle;
    if (live_) GetScene().NoteIdle(*this);
}

void Component::SleepFrameHooksUntil(double clock) {
    if (!live_ || idle_) return;
    asleep_ = true;
    GetScene().Sleep(*this, clock);
}

void Component::WakeFrameHooks() {
    if (!asleep_) return;
    asleep_ = false;
    if (live_) GetScene().Wake(*this);
}

double Component::FrameClockPassed() const {
    return GetScene().FrameClockPassed(*this);
}

std::string Component::RefName() const {
    return (object_ ? object_->Path() : std::string("?")) + "#" + std::string(TypeName());
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && object_ && object_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!live_ || !object_->ActiveInHierarchy() || GetScene().constructing_ > 0) return;
    if (enabled) {
        GetScene().Activate(*this);
    } else if (enableSent_) {
        enableSent_ = false;
        OnDisable();  // routines go on: only the per-frame hooks stop
    }
}

RoutineId Component::StartRoutine(std::string_view name, Routine routine) {
    if (!object_ || !object_->ActiveInHierarchy() || !live_) {
        Log::Warning("Routine \"" + std::string(name) + "\" not started: " + RefName() + " is not active");
        return {};
    }
    return GetScene().Routines().Start(this, name, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    if (std::find(routines_.begin(), routines_.end(), id) != routines_.end()) GetScene().Routines().Stop(id);
}

void Component::StopRoutines(std::string_view name) {
    Scheduler& s = GetScene().Routines();
    const std::vector<RoutineId> copy = routines_;
    for (RoutineId id : copy)
        if (s.Name(id) == name) s.Stop(id);
}

void Component::StopAllRoutines() {
    Scheduler& s = GetScene().Routines();
    const std::vector<RoutineId> copy = routines_;
    for (RoutineId id : copy) s.Stop(id);
}

void Component::ForgetRoutine(RoutineId id) {
    auto it = std::find(routines_.begin(), routines_.end(), id);
    if (it == routines_.end()) return;
    *it = routines_.back();
    routines_.pop_back();
}

}  // namespace engine
