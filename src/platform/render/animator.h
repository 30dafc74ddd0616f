// Flip-book animation: named states, each a list of sprites shown at a
// number of frames per second, looping or holding the last frame. Sets the
// SpriteRenderer's sprite on the same object (or, on an object without one,
// that of its first AnimationTarget: a UI image) when a state starts and
// whenever its frame changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/assets.h"

namespace engine {

class SpriteRenderer;

// A component that shows an animator's frames where there is no
// SpriteRenderer; the UI's images are one. Higher modules implement it, so
// the animator needs to know nothing of them.
class AnimationTarget {
public:
    virtual void ShowAnimationFrame(const Ref<Sprite>& frame) = 0;

protected:
    ~AnimationTarget() = default;
};

struct AnimationState {
    std::string name;
    std::vector<Ref<Sprite>> frames;
    float fps = 10.0f;  ///< frames per second
    bool loop = true;

    void Fields(FieldVisitor& f) {
        f("name", name);
        f("frames", frames);
        f("fps", fps);
        f("loop", loop);
    }
};

class Animator;

// An animator's states: a plain list, except that replacing it whole tells
// its animator, which then reads it afresh from the next frame even while
// it sleeps between two pictures. Grow it with Animator::AddState.
class AnimationStates : public std::vector<AnimationState> {
public:
    AnimationStates() = default;
    AnimationStates(const AnimationStates& other) : std::vector<AnimationState>(other) {}
    AnimationStates& operator=(const AnimationStates& other);
    AnimationStates& operator=(std::vector<AnimationState> other);

private:
    friend class Animator;
    Animator* owner_ = nullptr;
};

class Animator : public Component {
    HF_COMPONENT(Animator)

    // What each wake reads comes first, next to the component's own flags:
    // a horde's animators are thousands of objects far apart in memory, and
    // every cache line a wake touches is one more miss.
    double time_ = 0.0;
    double dozedAt_ = 0.0;          // the frame clock when time_ was last brought up to date
    Ref<SpriteRenderer> renderer_;  // the one found last: checked before each use
    // What the frame loop needs of the state shown, noted with the picture:
    // between pictures only the clock moves, and the state list is not
    // visited. A list grown or replaced since is caught by its address and length.
    const AnimationState* notedList_ = nullptr;
    size_t notedCount_ = 0;
    float notedFps_ = 0.0f;
    int notedFrames_ = 0;
    // The frame last put on the renderer (or image) in this state: most
    // frames of a flip-book show the same picture as the one before.
    int shownFrame_ = 0;
    int frame_ = 0;
    bool shown_ = false;
    bool notedLoop_ = false;
    bool dozing_ = false;

public:
    Animator() { states.owner_ = this; }

    /// multiplies every state's fps: read every frame while a picture is
    /// due, and at the next picture change otherwise (see OnFrame)
    float speed = 1.0f;
    AnimationStates states;
    std::string initialState;  // empty: the first state

    void Fields(FieldVisitor& f) override {
        f("states", states);
        f("initialState", initialState);
        f("speed", speed);
    }

    AnimationState& AddState(std::string name, std::vector<Ref<Sprite>> frames, float fps = 10.0f,
                             bool loop = true);
    // Frames by sprite name, looked up in `assets`.
    AnimationState& AddState(std::string name, Assets& assets, const std::vector<std::string>& frameNames,
                             float fps = 10.0f, bool loop = true);
    const AnimationState* FindState(std::string_view name) const;

    // Switches to `state` from its first frame. Asked for the state it
    // already plays, it carries on where it is. Unknown states are logged
    // and ignored.
    void Play(std::string_view state);
    // Empty before any state has played.
    void RuntimeState(FieldVisitor& f) override {
        f("state", current_);
        f("frame", frame_);
    }

    const std::string& CurrentState() const { return current_; }
    int CurrentFrame() const { return frame_; }
    float StateTime() const { return static_cast<float>(PlayedTime()); }  ///< seconds in the current state
    // A non-looping state has reached its last frame.
    bool IsFinished() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    friend class AnimationStates;

    void Apply();
    // Between two pictures there is nothing to show: the animator sleeps in
    // the frame loop until the next one is due, and on waking adds up the
    // frames it slept through from the scene's frame clock.
    void Doze();
    void StopDozing();
    double PlayedTime() const;  // time_, with the frames slept through
    // State seconds from time_ until the picture changes: infinite when it
    // never will, negative when that cannot be told (the frame loop keeps calling).
    double UntilNextPicture() const;
    void EnsureStarted();
    // The state playing now: remembered by position, checked by name (the
    // list is public and may change under us).
    const AnimationState* Current() const;
    // The picture of a state of `count` frames at `fps`, `time` seconds in.
    static int FrameAt(double time, float fps, int count, bool loop);

    std::string current_;
    size_t stateIndex_ = 0;
    bool enableSeen_ = false;
    bool initialWarned_ = false;
};

}  // namespace engine
