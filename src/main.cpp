// Hordefall: wires the game's components into the engine and starts it.
#include <cstdint>
#include <optional>
#include <string>

#include "battle/horde_drill.h"
#include "game_types.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/host/application.h"
#include "platform/physics/physics.h"
#include "shared/game_layers.h"
#include "shared/stored_keys.h"

// Declares the flags and installs the hooks first, then hands control to Run. The hooks capture
// `horde` and `hordeArsenal` by reference; that holds because both live in main's frame until Run
// returns.
int main(int argc, char** argv) {
    engine::Application app(argc, argv,
                            {.name = "hordefall", .title = "Hordefall", .environmentPrefix = "HORDEFALL_"});

    // The horde drill: a tool for measuring the battle under load.
    std::optional<int64_t> horde;
    bool hordeArsenal = false;
    app.Flags().Integer(
        "--horde", "N", &horde,
        "Keep N enemies on the map in every battle, and log the frame rate (a drill for measuring)", 1, 5000);
    app.Flags().Switch("--horde-arsenal", &hordeArsenal,
                       "With --horde: all twelve weapons on from the start");
    // A returned text is the complaint about the flags and nullopt means they agree. `horde` is
    // empty unless --horde was given, so no count has to stand for "off".
    app.checkFlags = [&]() -> std::optional<std::string> {
        if (hordeArsenal && !horde) return "flag --horde-arsenal needs --horde N";
        return std::nullopt;
    };

    game::RegisterGameTypes();
    app.storeOpened = [](engine::Prefs& store) { game::RepairStoredValues(store); };
    app.physicsStarted = [](engine::PhysicsWorld& physics) { physics.SetLayers(game::GameLayers()); };
    app.sceneLoaded = [&](engine::Scene& scene) {
        // Without --horde a loaded scene is left as it is.
        if (!horde) return true;
        engine::SceneObject* hub = scene.FindPath("GameManager");
        // The drill sits on GameManager, so a scene without that object is reported as failed
        // rather than run without its drill.
        if (!hub) {
            engine::Log::Error("The horde drill needs the GameManager object, which the scene lacks");
            return false;
        }
        auto& drill = hub->Add<game::HordeDrill>();
        // The flag's range of 1 to 5000 fits in 32 bits, so the cast loses nothing.
        drill.Enemies = static_cast<int32_t>(*horde);
        drill.Arsenal = hordeArsenal;
        return true;
    };
    return app.Run();
}
