// A screen that fades in each time it is shown: its images and labels start
// clear, wait `Hold` seconds (what lies under the screen stays in view: the
// soldier's fall under the finish screen), then reach their own colours over
// `Seconds`. Nothing else changes: buttons take presses all along.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace engine {
class Graphic;
}

namespace game {

class FadeIn : public engine::Component {
    HF_COMPONENT(FadeIn)
public:
    float Hold = 0.45f;     ///< seconds
    float Seconds = 0.35f;  ///< seconds

    void Fields(engine::FieldVisitor& f) override {
        f("Hold", Hold);
        f("Seconds", Seconds);
    }

    // 0 while clear, 1 once every graphic has its own colour again.
    float Shown() const { return shown_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    struct Faded {
        engine::Ref<engine::Graphic> graphic;
        engine::Color own;
    };
    void Collect(engine::SceneObject& o);
    void Apply(float shown);

    std::vector<Faded> faded_;
    float elapsed_ = 0.0f;
    float shown_ = 1.0f;
};

}  // namespace game
