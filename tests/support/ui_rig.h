// A scene with input and UI routing, and helpers to put rectangles on a
// canvas and to press them, for the UI tests. Rectangles are given in canvas
// pixels (top-left origin) to keep the expectations readable.
#pragma once

#include <string>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"

namespace test {

struct UiRig {
    engine::Scene scene;
    engine::Input input;
    engine::UiSystem ui{scene, input};

    UiRig() {
        inputSystem = scene.AddSystem(input);
        uiSystem = scene.AddSystem(ui);
    }
    ~UiRig() {
        scene.RemoveSystem(ui);
        scene.RemoveSystem(input);
    }

    engine::SceneObject& Canvas(const std::string& name = "Canvas", int sortOrder = 0) {
        return CanvasOn(scene, name, sortOrder);
    }
    static engine::SceneObject& CanvasOn(engine::Scene& scene, const std::string& name = "Canvas",
                                         int sortOrder = 0) {
        engine::SceneObject& o = scene.Create(name);
        o.Add<engine::Canvas>().sortOrder = sortOrder;
        return o;
    }

    // A child placed by its canvas-pixel rectangle inside a full-canvas parent
    // (anchors and pivot at the parent's top-left).
    static engine::SceneObject& Box(engine::SceneObject& parent, const std::string& name, engine::Rect r) {
        engine::SceneObject& o = parent.GetScene().Create(name, &parent);
        auto& rt = o.Add<engine::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.0f, 1.0f};
        rt.pivot = {0.0f, 1.0f};
        rt.anchoredPosition = {r.x, -r.y};
        rt.sizeDelta = {r.width, r.height};
        return o;
    }

    // A box with an Image and a Button that counts its clicks.
    static engine::Button& ButtonAt(engine::SceneObject& parent, const std::string& name, engine::Rect r,
                                    int* clicks) {
        engine::SceneObject& o = Box(parent, name, r);
        o.Add<engine::Image>();
        auto& b = o.Add<engine::Button>();
        if (clicks) b.AddListener([clicks] { ++*clicks; });
        return b;
    }

    void Frame() { scene.RunFrame(0.02); }
    void Down(engine::Vec2 at) {
        input.InjectPointerDown(at);
        Frame();
    }
    void MoveTo(engine::Vec2 at) {
        input.InjectPointerMove(at);
        Frame();
    }
    void Up(engine::Vec2 at) {
        input.InjectPointerUp(at);
        Frame();
    }
    void Tap(engine::Vec2 at) {
        Down(at);
        Up(at);
    }
    engine::SystemHandle inputSystem, uiSystem;  // last, so the systems leave first
};

}  // namespace test
