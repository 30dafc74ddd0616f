// Labels that ride on world objects: a Text or RichText on an object outside
// any canvas (an enemy's hit number, say) gets a WorldLabel and is drawn over
// the world, centred on its object's position as the main camera sees it, in
// a box of `size` canvas pixels. The WorldLabels layer draws them after the
// world and before the canvases, so menus and the HUD stay on top.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/render/renderer.h"

namespace engine {

class Scene;

class WorldLabel : public Component {
    HF_COMPONENT(WorldLabel)
public:
    Vec2 size{240.0f, 96.0f};  ///< canvas pixels

    void Fields(FieldVisitor& f) override { f("size", size); }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The layer is a system of its scene, so labels find it through the scene.
class WorldLabels : public System, public UiLayer {
public:
    static constexpr int kLayerOrder = 50;  // over the world, under the canvases

    explicit WorldLabels(Scene& scene) : scene_(scene) {}
    WorldLabels(const WorldLabels&) = delete;
    WorldLabels& operator=(const WorldLabels&) = delete;

    SystemPhase Phase() const override { return SystemPhase::Ui; }
    // Takes in the labels that were already shown.
    void Attached(Scene& scene) override;
    void Draw(Painter& painter) override;

    // The labels shown now, in the order they came.
    void Add(WorldLabel& label);
    void Remove(WorldLabel& label);
    size_t Count() const { return labels_.size(); }

    // The layer the labels of `scene` join; null when the scene has none.
    static WorldLabels* Of(const Scene& scene);

private:
    Scene& scene_;
    std::vector<Ref<WorldLabel>> labels_;
};

}  // namespace engine
