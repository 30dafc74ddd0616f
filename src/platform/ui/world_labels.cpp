/*
 * Draws the graphics of labelled world objects through the main camera. A label joins its scene's
 * layer when enabled and leaves when disabled; one enabled while the scene has no layer is picked
 * up later by Attached.
 */
#include "platform/ui/world_labels.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_graphic.h"

namespace engine {

void WorldLabel::OnEnable() {
    if (WorldLabels* layer = WorldLabels::Of(GetScene())) layer->Add(*this);
}

void WorldLabel::OnDisable() {
    if (WorldLabels* layer = WorldLabels::Of(GetScene())) layer->Remove(*this);
}

WorldLabels* WorldLabels::Of(const Scene& scene) {
    return scene.GetSystem<WorldLabels>();
}

void WorldLabels::Attached(Scene& scene) {
    for (Component* c : scene.Components())
        if (auto* label = dynamic_cast<WorldLabel*>(c); label && label->IsActiveAndEnabled()) Add(*label);
}

void WorldLabels::Add(WorldLabel& label) {
    // A label already listed is not added again, or it would be drawn twice.
    if (std::none_of(labels_.begin(), labels_.end(),
                     [&](const Ref<WorldLabel>& l) { return l.Get() == &label; }))
        labels_.emplace_back(&label);
}

void WorldLabels::Remove(WorldLabel& label) {
    // Also sweeps out references whose label is gone.
    std::erase_if(labels_, [&](const Ref<WorldLabel>& l) { return !l || l.Get() == &label; });
}

void WorldLabels::Draw(Painter& painter) {
    const Camera* camera = Camera::Main(scene_);
    if (!camera) return;
    // Dead references go first, because the loop dereferences each one unchecked.
    std::erase_if(labels_, [](const Ref<WorldLabel>& l) { return !l; });
    for (const Ref<WorldLabel>& ref : labels_) {
        const WorldLabel& label = *ref.Get();
        if (!label.IsActiveAndEnabled()) continue;
        auto* graphic = label.Owner().Get<Graphic>();
        if (!graphic || !graphic->Enabled()) continue;
        const Vec2 at = camera->WorldToCanvas(label.Owner().Position().xy());
        // Centres the box: at (500, 300) with the size 240 by 96, its corner is (380, 252).
        const Rect box{at.x - label.size.x * 0.5f, at.y - label.size.y * 0.5f, label.size.x, label.size.y};
        graphic->Draw(painter, box, 1.0f);
    }
}

}  // namespace engine
