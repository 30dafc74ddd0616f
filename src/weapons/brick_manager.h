// One brick: pushed once along its own up axis on its first frame, gone three
// seconds later. Enemies die of its touch.
#pragma once

#include <cstdint>

#include "platform/core/component.h"

namespace game {

class brickManager : public engine::Component {
    HF_COMPONENT(brickManager)
public:
    int32_t ForceAdd = 0;  ///< N, applied for one fixed step: the strength of the single push

    static constexpr float kLifetime = 3.0f;  ///< seconds

    void Fields(engine::FieldVisitor& f) override { f("ForceAdd", ForceAdd); }

protected:
    void OnFirstFrame() override;

private:
    engine::Routine Dist();
};

}  // namespace game
