// The map carousel: the strip of map cards (this object's children) follows
// the finger through the scroll view's scrollbar, and when the finger lifts it
// settles on the card whose band holds the position where it was let go. The
// selected card and its indicator grow and take the selected tint; tapping an
// indicator glides the strip to its card. `Number` publishes the selection.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_button.h"

namespace engine {
class Scrollbar;
}

namespace game {

class swipe : public engine::Component {
    HF_COMPONENT(swipe)
public:
    std::vector<engine::Color> colors;              // 0: indicators not selected, 1: the selected one
    engine::Ref<engine::SceneObject> scrollbar;     // carries the scroll view's Scrollbar
    engine::Ref<engine::SceneObject> imageContent;  // parent of the indicators, one per card
    float Number = 0.0f;                            // the selected card's index

    void Fields(engine::FieldVisitor& f) override;

    // Handler of every indicator button; `btn` is the one tapped.
    void WhichBtnClicked(engine::Button& btn);
    // The same from a scene-bound click, which names the indicator as the
    // scene built it (the tap renames it).
    void WhichBtnClicked(std::string_view indicatorName);

    // For tests and dumps of the carousel's state.
    float ScrollPos() const { return scroll_pos; }
    const std::vector<float>& SnapPositions() const { return pos; }
    bool Gliding() const { return runIt; }

protected:
    void OnFrame() override;

private:
    engine::Scrollbar& Bar() const;
    void RebuildPositions();
    // The card whose open band holds `v`, or -1.
    int BandOf(float v) const;
    bool PointerHeld() const;
    void RememberIndicators();

    float scroll_pos = 0.0f;
    std::vector<float> pos;
    bool runIt = false;
    float time = 0.0f;  ///< seconds
    engine::Ref<engine::Button> takeTheBtn;
    int32_t btnNumber = 0;
    // The indicator buttons by the names the scene gave them.
    std::vector<std::pair<std::string, engine::Ref<engine::Button>>> indicators_;
};

}  // namespace game
