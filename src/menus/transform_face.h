// Drifts a raw image's texture at a constant speed (the menu's backdrop).
#pragma once

#include "platform/core/component.h"

namespace game {

class transformFace : public engine::Component {
    HF_COMPONENT(transformFace)
public:
    float ValueX = 0.0f;  ///< texture widths per second
    float ValueY = 0.0f;  ///< texture heights per second

    void Fields(engine::FieldVisitor& f) override {
        f("ValueX", ValueX);
        f("ValueY", ValueY);
    }

protected:
    void OnFrame() override;
};

}  // namespace game
