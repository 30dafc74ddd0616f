// A menu written as a scene file: the widgets' fields by name, bound click
// listeners (a component's handler and a scene object's SetActive), and a
// fill amount that comes in out of range.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/scene_file.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_scroll.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_types.h"
#include "support/ui_rig.h"

using nlohmann::json;

namespace {

// Kept at file scope so the test can read the count without looking up the PauseMenu that the
// loader creates. The test sets it back to 0 just before its tap, so only that tap is counted.
int g_pauses = 0;

class PauseMenu : public engine::Component {
    HF_COMPONENT(PauseMenu)
public:
    void BtnPause() { ++g_pauses; }
};

// A listener target is a scene path. "Manager#PauseMenu" adds a component type after the #, while
// "Canvas/Shop" names the object itself, whose SetActive takes its argument as the string "false".
// The label stretches over the whole button, so it has raycastTarget off to leave the press to the
// button.
const char* kMenu = R"({
  "objects": [
    { "name": "Manager", "components": [ { "component": "PauseMenu" } ] },
    { "name": "Canvas", "components": [ { "component": "Canvas", "sortOrder": 2 } ],
      "children": [
        { "name": "Shop", "components": [ { "component": "RectTransform" } ] },
        { "name": "Pause",
          "components": [
            { "component": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
              "anchoredPosition": [-20, -20], "sizeDelta": [160, 160] },
            { "component": "Image", "color": "#FF8000", "fillMethod": 1, "fillAmount": 7.5 },
            { "component": "Button", "pressedColor": [0.5, 0.5, 0.5],
              "onClick": [ { "target": "Manager#PauseMenu", "method": "BtnPause" },
                           { "target": "Canvas/Shop", "method": "SetActive", "argument": "false" } ] }
          ],
          "children": [
            { "name": "Label", "components": [
                { "component": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                { "component": "RichText", "text": "<b>II</b>", "fontSize": 48, "alignment": 4,
                  "raycastTarget": false } ] }
          ] }
      ] }
  ]
})";

TEST(UiSceneFile, AMenuLoadsAndItsButtonCallsWhatTheSceneBound) {
    // The JSON refers to component types and handlers by name only, so they are registered before
    // the load.
    engine::RegisterUiComponents();
    engine::ComponentTypes::Register<PauseMenu>();
    // The static_cast holds only while this handler is registered under the type name of the class
    // it casts to.
    engine::ButtonHandlers::Register("PauseMenu", "BtnPause",
                                     [](engine::Component& c) { static_cast<PauseMenu&>(c).BtnPause(); });
    test::UiRig rig;
    engine::LoadSceneJson(rig.scene, json::parse(kMenu), "menu.json");

    engine::SceneObject* pause = rig.scene.FindPath("Canvas/Pause");
    ASSERT_NE(pause, nullptr);
    const engine::Rect r = pause->Get<engine::RectTransform>()->CanvasRect();
    // Both anchors and the pivot are at the top right, so x is 1080 - 20 - 160 = 900, and the y-up
    // offset of -20 becomes 20 down from the top.
    EXPECT_EQ(r, (engine::Rect{900, 20, 160, 160}));  // top-right corner, 20 in
    EXPECT_EQ(pause->Get<engine::Image>()->FillAmount(), 1.0f);
    // The file stores enums as integers: 1 has to read as Horizontal here and 4 as MiddleCenter
    // below, so renumbering either enum changes what scene files mean.
    EXPECT_EQ(pause->Get<engine::Image>()->fillMethod, engine::Image::Fill::Horizontal);
    EXPECT_EQ(pause->FindChild("Label")->Get<engine::RichText>()->alignment,
              engine::TextAnchor::MiddleCenter);

    g_pauses = 0;
    // The centre of the button: 900 + 160 / 2 and 20 + 160 / 2. This one tap has to run both
    // onClick entries.
    rig.Tap({980, 100});
    EXPECT_EQ(g_pauses, 1);
    EXPECT_FALSE(rig.scene.FindPath("Canvas/Shop")->ActiveSelf());
}

}  // namespace
