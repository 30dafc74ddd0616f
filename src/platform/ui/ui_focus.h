// Keyboard and gamepad focus for the buttons of the front screen, for players
// without a pointer. Tab / Shift+Tab step through the buttons in reading
// order, the arrow keys and the d-pad move to the nearest button that way,
// and Return, Space or the pad's A press the focused one. A ring marks it
// from the first navigation key until the pointer is used again.
//
// "The front screen" needs no declaring: a button takes part when it is
// active, enabled and interactable and a press on its centre would reach it,
// so buttons hidden behind an open panel or scrolled out of view are skipped.
#pragma once

#include <vector>

#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/canvas.h"
#include "platform/render/renderer.h"

namespace engine {

class Button;
class SceneObject;
class UiSystem;

class UiFocus : public System, public UiLayer {
public:
    SystemPhase Phase() const override { return SystemPhase::Ui; }
    UiFocus(Input& input, UiSystem& ui);

    // Off: navigation keys are left to the game (arrow keys steer a battle).
    void SetNavigationEnabled(bool on);
    bool NavigationEnabled() const { return enabled_; }

    // After the UI has taken the frame's pointer.
    void BeginFrame(Scene& scene) override;
    void Draw(Painter& painter) override;

    struct Candidate {
        Button* button;
        Rect rect;  // canvas pixels
    };
    // The buttons that can take the focus now, in reading order (rows top to
    // bottom, each left to right).
    std::vector<Candidate> Candidates();
    Button* Focused() const;
    // The ring is up and its button still on screen.
    bool RingShown() const;

private:
    enum class Step { Next, Previous, Up, Down, Left, Right };
    void Move(Step step);
    void Press();

    Input& input_;
    UiSystem& ui_;
    Ref<Button> focused_;
    bool shown_ = false;
    bool enabled_ = true;
};

}  // namespace engine
