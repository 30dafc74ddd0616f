#include "platform/web/page_hooks.h"

#include <emscripten.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui_layout.h"

namespace engine {
namespace {
const Prefs* g_store = nullptr;
const Scene* g_scene = nullptr;
std::string g_reply;
}  // namespace

void ExposeStoreToPage(const Prefs* store) {
    g_store = store;
}
void ExposeSceneToPage(const Scene* scene) {
    g_scene = scene;
}

}  // namespace engine

// {"inMemory": false, "values": {"key": 12, ...}}; floats as numbers, texts as strings.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hf_store_json() {
    nlohmann::json out = {{"inMemory", true}, {"values", nlohmann::json::object()}};
    if (const engine::Prefs* store = engine::g_store) {
        out["inMemory"] = store->InMemory();
        for (const auto& [key, v] : store->All()) {
            switch (v.type) {
                case engine::Prefs::Value::Type::Int:
                    out["values"][key] = v.i;
                    break;
                case engine::Prefs::Value::Type::Float:
                    out["values"][key] = v.f;
                    break;
                case engine::Prefs::Value::Type::String:
                    out["values"][key] = v.s;
                    break;
            }
        }
    }
    engine::g_reply = out.dump();
    return engine::g_reply.c_str();
}

// {"found": true, "active": true, "position": [x, y], "canvasRect": [x, y, w, h]}
// for the object at `path` ("Canvas/MainMenu/Play"); the rectangle, in canvas
// pixels (1080 wide, as tall as the screen's shape makes it, y down), only for
// user-interface elements; "canvas" is the canvas's size.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hf_find_json(const char* path) {
    nlohmann::json out = {{"found", false}};
    const engine::SceneObject* o = engine::g_scene && path ? engine::g_scene->FindPath(path) : nullptr;
    if (o) {
        const engine::Vec3 at = o->Position();
        out = {{"found", true}, {"active", o->ActiveInHierarchy()}, {"position", {at.x, at.y}}};
        if (const auto* rect = o->Get<engine::RectTransform>()) {
            const engine::Rect r = rect->CanvasRect();
            out["canvasRect"] = {r.x, r.y, r.width, r.height};
        }
    }
    const engine::Vec2 canvas = engine::CanvasSize();
    out["canvas"] = {canvas.x, canvas.y};
    engine::g_reply = out.dump();
    return engine::g_reply.c_str();
}

// {"positions": [[x, y], ...]}: where the active objects tagged `tag` are.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hf_tagged_json(const char* tag) {
    nlohmann::json positions = nlohmann::json::array();
    if (engine::g_scene && tag)
        for (const engine::SceneObject* o : engine::g_scene->FindAllWithTag(tag)) {  // active ones only
            const engine::Vec3 at = o->Position();
            positions.push_back({at.x, at.y});
        }
    engine::g_reply = nlohmann::json{{"positions", positions}}.dump();
    return engine::g_reply.c_str();
}

// The page went out of sight (another tab, the home screen, a locked phone):
// the game takes it as a lost focus, so a running battle pauses as it does on
// the desktop. The page silences the sound itself.
extern "C" EMSCRIPTEN_KEEPALIVE void hf_page_hidden() {
    if (engine::Input* input = engine::g_scene ? engine::g_scene->GetSystem<engine::Input>() : nullptr)
        input->InjectFocusLost();
}
