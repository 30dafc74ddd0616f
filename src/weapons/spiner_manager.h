// A spinner blade: turns clockwise every frame and, every five seconds,
// fades out and cannot be touched for 1.1 seconds, then fades back in.
// Its object carries an animator ("FadeOut", "FadeIn") and a circle collider.
#pragma once

#include "platform/core/component.h"

namespace game {

class SpinerManager : public engine::Component {
    HF_COMPONENT(SpinerManager)
public:
    static constexpr float kTurn = -5.0f;   ///< degrees per frame
    static constexpr float kActive = 5.0f;  ///< seconds with the collider on
    static constexpr float kFaded = 1.1f;   ///< seconds with it off

protected:
    // The fade loop runs while the blade's object is active: started on the
    // first frame and again whenever the blade is switched back on, which also
    // brings it back touchable and visible if it went off while faded.
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void StartFading();
    void SetTouchable(bool touchable);
    engine::Routine CheckingSize();

    bool firstFrameDone_ = false;
};

}  // namespace game
