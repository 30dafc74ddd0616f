#include "platform/core/routine.h"

#include <algorithm>
#include <limits>

#include "platform/core/component.h"

namespace engine {

// Game time adds up frame times in floating point; a deadline reached "exactly"
// (25 frames of 0.02 s for 0.5 s) must not slip a frame on rounding noise.
// Far below any frame time the engine accepts.
constexpr double kTimeSlack = 1e-7;

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitFor(h.promise().slot, seconds);
}

void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->WaitForEndOfFrame(h.promise().slot);
}

Scheduler::~Scheduler() {
    for (uint32_t i = 1; i < slots_.size(); ++i) {
        if (slots_[i].handle) slots_[i].handle.destroy();
    }
}

RoutineId Scheduler::Start(Component* owner, std::string_view name, Routine routine) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.handle = routine.Release();
    s.owner = owner;
    s.name = *names_.emplace(name).first;
    s.wait = RoutineInfo::Wait::Running;
    s.stopped = false;
    s.handle.promise().scheduler = this;
    s.handle.promise().slot = index;
    ++alive_;
    const RoutineId id{index, s.generation};
    if (owner) owner->routines_.push_back(id);
    Resume(index);
    return id;
}

void Scheduler::Stop(RoutineId id) {
    if (!IsAlive(id)) return;
    Slot& s = slots_[id.slot];
    s.stopped = true;
    if (!s.running) Free(id.slot);
}

bool Scheduler::IsAlive(RoutineId id) const {
    return id.slot != 0 && id.slot < slots_.size() && slots_[id.slot].generation == id.generation &&
           slots_[id.slot].handle && !slots_[id.slot].stopped;
}

RoutineInfo Scheduler::Info(RoutineId id) const {
    if (!IsAlive(id)) return {{}, RoutineInfo::Wait::Running, 0.0};
    const Slot& s = slots_[id.slot];
    return {s.name, s.wait, s.wakeTime};
}

std::string_view Scheduler::Name(RoutineId id) const {
    return Info(id).name;
}

void Scheduler::WaitFor(uint32_t slot, float seconds) {
    Slot& s = slots_[slot];
    s.wait = RoutineInfo::Wait::Seconds;
    s.wakeTime = time_ + static_cast<double>(seconds);
    s.sinceFrame = frame_;
    seconds_.push_back({slot, s.generation});
}

void Scheduler::WaitForEndOfFrame(uint32_t slot) {
    Slot& s = slots_[slot];
    s.wait = RoutineInfo::Wait::EndOfFrame;
    s.sinceFrame = frame_;
    endOfFrame_.push_back({slot, s.generation});
}

bool Scheduler::Current(const Waiting& w) const {
    const Slot& s = slots_[w.slot];
    return s.generation == w.generation && s.handle && !s.stopped;
}

void Scheduler::ResumeDueSeconds() {
    // Routines that wait again while we go through the list land in the
    // fresh list and are looked at in a later frame.
    secondsSwap_.clear();
    std::swap(seconds_, secondsSwap_);
    for (const Waiting& w : secondsSwap_) {
        if (!Current(w)) continue;
        const Slot& s = slots_[w.slot];
        if (s.sinceFrame < frame_ && time_ + kTimeSlack >= s.wakeTime) {
            Resume(w.slot);
        } else {
            seconds_.push_back(w);
        }
    }
}

double Scheduler::NextWake() const {
    double first = std::numeric_limits<double>::infinity();
    for (const Waiting& w : seconds_)
        if (Current(w)) first = std::min(first, slots_[w.slot].wakeTime);
    return first;
}

void Scheduler::ResumeEndOfFrame() {
    endOfFrameSwap_.clear();
    std::swap(endOfFrame_, endOfFrameSwap_);
    for (const Waiting& w : endOfFrameSwap_) {
        if (Current(w)) Resume(w.slot);
    }
}

void Scheduler::Resume(uint32_t slot) {
    // Resuming may start other routines and grow slots_: index, never hold references.
    slots_[slot].running = true;
    slots_[slot].wait = RoutineInfo::Wait::Running;
    Routine::Handle h = slots_[slot].handle;
    h.resume();
    slots_[slot].running = false;
    std::exception_ptr error = h.promise().error;
    if (h.done() || slots_[slot].stopped) Free(slot);
    if (error) std::rethrow_exception(error);
}

void Scheduler::Free(uint32_t slot) {
    Slot& s = slots_[slot];
    Routine::Handle h = s.handle;
    Component* owner = s.owner;
    const RoutineId id{slot, s.generation};
    s.handle = nullptr;
    s.owner = nullptr;
    s.stopped = false;
    ++s.generation;
    free_.push_back(slot);
    --alive_;
    if (owner) owner->ForgetRoutine(id);
    h.destroy();  // last: locals of the routine may own things that call back into us
}

}  // namespace engine
