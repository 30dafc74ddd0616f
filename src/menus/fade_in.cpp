/*
 * Fades by scaling the alpha of the graphics in this object's tree. Enabling records their colours
 * and makes them clear, frames raise the alpha, and reaching 1 or being disabled restores the
 * colours and drops the records.
 */
#include "menus/fade_in.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_graphic.h"

namespace game {

void FadeIn::OnEnable() {
    faded_.clear();
    Collect(Owner());
    elapsed_ = 0.0f;
    Apply(0.0f);
}

// The screen keeps its own colours while hidden.
void FadeIn::OnDisable() {
    Apply(1.0f);
}

void FadeIn::OnFrame() {
    if (shown_ >= 1.0f) return;
    elapsed_ += GetScene().Time().unscaledDelta;
    // With Hold 0.45 and Seconds 0.35, an elapsed 0.625 gives 0.175 / 0.35 = 0.5. The lower bound
    // on Seconds avoids a division by zero.
    Apply(std::clamp((elapsed_ - Hold) / std::max(Seconds, 1e-4f), 0.0f, 1.0f));
}

void FadeIn::Collect(engine::SceneObject& o) {
    for (const auto& c : o.Components())
        if (auto* g = dynamic_cast<engine::Graphic*>(c.get())) faded_.push_back({g, g->color});
    for (size_t i = 0; i < o.ChildCount(); ++i) Collect(*o.Child(i));
}

void FadeIn::Apply(float shown) {
    shown_ = shown;
    for (Faded& f : faded_)
        if (engine::Graphic* g = f.graphic.Get()) g->color = {f.own.r, f.own.g, f.own.b, f.own.a * shown};
    if (shown >= 1.0f) faded_.clear();
}

}  // namespace game
