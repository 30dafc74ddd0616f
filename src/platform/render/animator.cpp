#include "platform/render/animator.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/sprite.h"

namespace engine {

AnimationStates& AnimationStates::operator=(const AnimationStates& other) {
    return *this = static_cast<const std::vector<AnimationState>&>(other);
}

AnimationStates& AnimationStates::operator=(std::vector<AnimationState> other) {
    std::vector<AnimationState>::operator=(std::move(other));
    if (owner_) owner_->StopDozing();
    return *this;
}

AnimationState& Animator::AddState(std::string name, std::vector<Ref<Sprite>> frames, float fps, bool loop) {
    states.push_back({std::move(name), std::move(frames), fps, loop});
    const size_t added = states.size() - 1;
    StopDozing();  // the list changed: the next frame looks again
    if (enableSeen_) EnsureStarted();
    return states[added];
}

// Nothing playing yet: the initial state starts as soon as there is one.
void Animator::EnsureStarted() {
    if (!current_.empty() || states.empty()) return;
    if (!initialState.empty() && !FindState(initialState)) {
        if (!initialWarned_)
            Log::Warning("Animator on " + Owner().Path() + " has no initial state \"" + initialState +
                         "\"; it starts with \"" + states.front().name + "\"");
        initialWarned_ = true;
        Play(states.front().name);
        return;
    }
    Play(initialState.empty() ? states.front().name : initialState);
}

AnimationState& Animator::AddState(std::string name, Assets& assets,
                                   const std::vector<std::string>& frameNames, float fps, bool loop) {
    std::vector<Ref<Sprite>> frames;
    frames.reserve(frameNames.size());
    for (const std::string& n : frameNames) frames.emplace_back(assets.GetSprite(n));
    return AddState(std::move(name), std::move(frames), fps, loop);
}

const AnimationState* Animator::FindState(std::string_view name) const {
    for (const AnimationState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimationState* Animator::Current() const {
    if (stateIndex_ < states.size() && states[stateIndex_].name == current_) return &states[stateIndex_];
    return FindState(current_);
}

void Animator::Play(std::string_view state) {
    if (state == current_ && Current()) return;  // already playing: carry on
    const AnimationState* found = FindState(state);
    if (!found) {
        Log::Warning("Animator on " + Owner().Path() + " has no state \"" + std::string(state) + "\"");
        return;
    }
    StopDozing();
    stateIndex_ = static_cast<size_t>(found - states.data());
    current_ = std::string(state);
    time_ = 0.0;
    shown_ = false;
    Apply();
}

bool Animator::IsFinished() const {
    const AnimationState* s = Current();
    return s && !s->loop && !s->frames.empty() && frame_ == static_cast<int>(s->frames.size()) - 1;
}

void Animator::OnEnable() {
    enableSeen_ = true;
    EnsureStarted();
}

// Disabled or switched off, it stops counting time: the frames slept
// through until now are added first.
void Animator::OnDisable() {
    StopDozing();
}

void Animator::OnFrame() {
    if (current_.empty()) {
        EnsureStarted();
        if (current_.empty()) return;
    }
    if (dozing_) {
        // Woken by the clock: the frames slept through, this one included.
        time_ += (GetScene().Time().deltaSum - dozedAt_) * speed;
        dozing_ = false;
    } else {
        time_ += static_cast<double>(GetScene().Time().delta) * speed;
    }
    Apply();
    Doze();
}

double Animator::PlayedTime() const {
    return dozing_ ? time_ + (FrameClockPassed() - dozedAt_) * speed : time_;
}

void Animator::StopDozing() {
    if (!dozing_) return;
    time_ = PlayedTime();
    dozing_ = false;
    WakeFrameHooks();
}

double Animator::UntilNextPicture() const {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    if (!shown_ || notedList_ != states.data() || notedCount_ != states.size()) return -1.0;
    if (notedFrames_ <= 1 || notedFps_ == 0.0f) return kNever;  // one picture whatever the time
    if (!(notedFps_ > 0.0f) || !(speed > 0.0f)) return -1.0;    // played backwards or stopped
    // The same step as FrameAt: the picture changes when the step does (a
    // held last picture never does).
    const double fps = notedFps_;
    const long long step = static_cast<long long>(std::floor(time_ * fps + 1e-6));
    if (!notedLoop_ && step >= notedFrames_ - 1) return kNever;
    const long long next = notedLoop_ ? step + 1 : std::max(step, 0LL) + 1;
    return (static_cast<double>(next) - 1e-6) / fps - time_;
}

void Animator::Doze() {
    const double until = UntilNextPicture();
    if (!(until > 0.0)) return;
    const double now = GetScene().Time().deltaSum;
    dozing_ = true;
    dozedAt_ = now;
    // A hair early rather than late: woken too soon it only sleeps again.
    SleepFrameHooksUntil(std::isinf(until) ? until : now + until / static_cast<double>(speed) - 1e-6);
}

int Animator::FrameAt(double time, float fps, int count, bool loop) {
    // A hair of slack so 5 x 0.02 s at 10 fps is frame 1, not 0.9999 of it.
    const long long step = static_cast<long long>(std::floor(time * fps + 1e-6));
    return loop ? static_cast<int>(((step % count) + count) % count)
                : static_cast<int>(std::clamp<long long>(step, 0, count - 1));
}

// Shows the frame for the time played so far.
void Animator::Apply() {
    if (shown_ && notedList_ == states.data() && notedCount_ == states.size()) {
        const int frame = FrameAt(time_, notedFps_, notedFrames_, notedLoop_);
        // The renderer found last time is still the object's first one unless
        // it has gone; looking it up again every frame would visit every component.
        if (frame == shownFrame_ && renderer_.Get()) {
            frame_ = frame;
            return;  // it shows this picture already
        }
    }
    const AnimationState* s = Current();
    if (!s || s->frames.empty()) return;
    const int n = static_cast<int>(s->frames.size());
    frame_ = FrameAt(time_, s->fps, n, s->loop);
    SpriteRenderer* sr = renderer_.Get();
    if (sr && shown_ && frame_ == shownFrame_) return;
    if (!sr) renderer_ = sr = Get<SpriteRenderer>();
    const Ref<Sprite>& picture = s->frames[static_cast<size_t>(frame_)];
    if (sr)
        sr->sprite = picture;
    else if (auto* target = Get<AnimationTarget>())
        target->ShowAnimationFrame(picture);  // UI icons
    shown_ = sr != nullptr;
    shownFrame_ = frame_;
    notedList_ = states.data();
    notedCount_ = states.size();
    notedFps_ = s->fps;
    notedFrames_ = n;
    notedLoop_ = s->loop;
}

}  // namespace engine
