/*
 * Draws the graphics of world objects at the canvas point where the main camera sees them. A label
 * joins its scene's layer when enabled and leaves it when disabled. Both look the layer up in a
 * map keyed by the scene's address, so the layer has to exist before its labels are enabled.
 */
#include "platform/world_labels.h"

#include <algorithm>
#include <map>

#include "platform/camera.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/ui_graphic.h"

namespace engine {
namespace {

// One layer per scene: the presentation creates it, labels find it.
std::map<const Scene*, WorldLabels*>& Layers() {
    // Built on first use, so it is ready whichever caller comes first.
    static std::map<const Scene*, WorldLabels*> layers;
    return layers;
}

}  // namespace

void WorldLabel::OnEnable() {
    if (WorldLabels* layer = WorldLabels::Of(GetScene())) layer->Add(*this);
}

void WorldLabel::OnDisable() {
    if (WorldLabels* layer = WorldLabels::Of(GetScene())) layer->Remove(*this);
}

WorldLabels::WorldLabels(Scene& scene) : scene_(scene) { Layers()[&scene_] = this; }

WorldLabels::~WorldLabels() {
    const auto it = Layers().find(&scene_);
    // A second layer for the same scene replaces the entry; the check keeps the older layer from
    // erasing the newer one.
    if (it != Layers().end() && it->second == this) Layers().erase(it);
}

WorldLabels* WorldLabels::Of(const Scene& scene) {
    const auto it = Layers().find(&scene);
    return it == Layers().end() ? nullptr : it->second;
}

void WorldLabels::Add(WorldLabel& label) {
    // A label enrolled twice would be drawn twice.
    if (std::none_of(labels_.begin(), labels_.end(), [&](const Ref<WorldLabel>& l) { return l.Get() == &label; }))
        labels_.emplace_back(&label);
}

void WorldLabels::Remove(WorldLabel& label) {
    std::erase_if(labels_, [&](const Ref<WorldLabel>& l) { return !l || l.Get() == &label; });
}

void WorldLabels::Draw(Painter& painter) {
    const Camera* camera = Camera::Main(scene_);
    if (!camera) return;
    // Must come before the loop, which dereferences each reference unchecked.
    std::erase_if(labels_, [](const Ref<WorldLabel>& l) { return !l; });
    for (const Ref<WorldLabel>& ref : labels_) {
        const WorldLabel& label = *ref.Get();
        if (!label.IsActiveAndEnabled()) continue;
        auto* graphic = label.Owner().Get<Graphic>();
        if (!graphic || !graphic->Enabled()) continue;
        const Vec2 at = camera->WorldToCanvas(label.Owner().Position().xy());
        // Centres the box: size 100 x 20 at (300, 200) starts at (250, 190).
        const Rect box{at.x - label.size.x * 0.5f, at.y - label.size.y * 0.5f, label.size.x, label.size.y};
        graphic->Draw(painter, box, 1.0f);
    }
}

}  // namespace engine
