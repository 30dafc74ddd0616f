// Scene files: any bytes either load or fail with a SceneFileError, and a
// failed file leaves nothing behind in the scene.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/physics/physics.h"
#include "platform/render/presentation.h"
#include "platform/ui/ui_types.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    // The engine's own components: the game's are configuration, and a
    // missing reference among them is a fault of the scene, not of loading.
    engine::RegisterPresentationComponents();
    engine::RegisterUiComponents();
    engine::RegisterPhysicsComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) return 0;
    engine::PhysicsWorld physics({0.0f, 0.0f});
    engine::Scene scene;
    const engine::SystemHandle physicsSystem = scene.AddSystem(physics);
    try {
        engine::LoadSceneJson(scene, document, "fuzz.json");
    } catch (const engine::SceneFileError&) {
        if (scene.ObjectCount() != 0 || !scene.Templates().empty()) std::abort();
    }
    scene.Clear();
    scene.RemoveSystem(physics);
    return 0;
}
