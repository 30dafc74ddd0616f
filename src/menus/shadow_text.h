// A drop shadow for a label whose text changes at run time: it repeats the
// source label's text after every frame, so the shadow never lags behind.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Text;
}

namespace game {

class ShadowText : public engine::Component {
    HF_COMPONENT(ShadowText)
public:
    engine::Ref<engine::Text> Source;

    void Fields(engine::FieldVisitor& f) override { f("Source", Source); }

protected:
    void OnEnable() override { Follow(); }
    void OnAfterFrame() override { Follow(); }

private:
    void Follow();
};

}  // namespace game
