// The real game, played by the input: each input starts the shipped game
// headless (on an empty store in memory), skips the loading bar and plays the
// bytes as a player's presses, drags, keys, stick moves, focus losses and
// frames of any length, for 240 frames (four seconds) at most. Anything the game
// does wrong on the way (a crash, a leak, undefined behaviour) is a finding.
//
// Bytes: the first seeds the random source; then three bytes per step,
// [what, a, b]:
//   0 pointer down at (a, b) across the canvas   1 pointer move   2 pointer up
//   3 key number a, down when b is odd, else up  4 stick (a, b) around the centre
//   5 the window loses the focus                 6 (a % 16) + 1 frames of b / 255 * 0.1 s
//   7 one frame of 1/60 s
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game_types.h"
#include "menus/splash_manager.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_object.h"
#include "platform/host/adverts.h"
#include "platform/physics/physics.h"
#include "platform/render/presentation.h"
#include "platform/store/prefs.h"
#include "platform/store/store_commit.h"
#include "platform/ui/ui_services.h"

namespace {

constexpr int kMaxFrames = 240;
constexpr float kCanvasWidth = 1080.0f;
constexpr float kCanvasHeight = 1920.0f;
constexpr std::string_view kKeys[] = {"Escape", "Return", "Space", "Tab", "Left", "Right", "Up",    "Down",
                                      "W",      "A",      "S",     "D",   "M",    "F11",   "Pad A", "Pad B"};

float Across(uint8_t v, float size) {
    return static_cast<float>(v) / 255.0f * size;
}
float Around(uint8_t v) {
    return (static_cast<float>(v) - 127.5f) / 127.5f;
}

}  // namespace

// Started once: reading the art's sizes again for every input would take
// most of the time. Between inputs it is parked on a scene of its own. Both
// live as long as the process (static destructors would run after the
// engine's own registry is gone).
engine::Scene* g_parking = nullptr;
engine::Presentation* g_presentation = nullptr;
// The scene files, parsed once, in the order the game loads them.
std::vector<std::pair<std::string, nlohmann::json>>* g_scenes = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    game::RegisterGameTypes();
    engine::Presentation::Options view;
    view.headless = true;
    g_presentation = engine::Presentation::Start(view).release();
    if (!g_presentation) __builtin_trap();
    g_parking = new engine::Scene;
    g_presentation->Attach(*g_parking);
    g_scenes = new std::vector<std::pair<std::string, nlohmann::json>>;
    std::vector<std::filesystem::path> files;
    for (const auto& e :
         std::filesystem::directory_iterator(g_presentation->GetAssets().ContentDir() / "scenes"))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        g_scenes->emplace_back(file.string(), nlohmann::json::parse(in));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    engine::Random random(data[0]);
    std::unique_ptr<engine::Prefs> store = engine::Prefs::Open({});
    engine::PhysicsWorld physics({0.0f, 0.0f});
    engine::Scene scene;
    scene.SetRandom(&random);
    scene.SetStore(store.get());
    engine::StoreCommit storeCommit(*store);
    const engine::SystemHandle commitSystem = scene.AddSystem(storeCommit);
    const engine::SystemHandle physicsSystem = scene.AddSystem(physics);
    engine::Presentation* presentation = g_presentation;
    presentation->Attach(scene);
    scene.RemoveSystem(presentation->GetRenderer());  // as scripted runs: no pictures unless asked
    auto ui =
        std::make_unique<engine::UiServices>(scene, presentation->GetRenderer(), presentation->GetWindow());
    engine::NoAdverts adverts;
    const engine::SystemHandle advertsSystem = scene.AddSystem(adverts);
    engine::Assets& assets = presentation->GetAssets();
    for (const auto& [file, document] : *g_scenes) {
        engine::LoadSceneJson(scene, document, file, [&assets](std::string_view kind, std::string_view name) {
            return assets.Resolve(kind, name);
        });
    }
    // Straight to the menu: the bar's five seconds teach the fuzzer nothing.
    if (engine::SceneObject* splash = scene.FindPath("Splash"))
        if (auto* manager = splash->Get<game::SplashManager>()) manager->ValueBar = 100.0f;

    engine::Input& input = ui->GetInput();
    int frames = 0;
    auto run = [&](int n, double dt) {
        for (; n > 0 && frames < kMaxFrames; --n, ++frames) scene.RunFrame(dt);
    };
    run(2, 1.0 / 60.0);
    for (size_t at = 1; at + 3 <= size && frames < kMaxFrames; at += 3) {
        const uint8_t what = data[at] % 8, a = data[at + 1], b = data[at + 2];
        const engine::Vec2 point{Across(a, kCanvasWidth), Across(b, kCanvasHeight)};
        switch (what) {
            case 0:
                input.InjectPointerDown(point);
                break;
            case 1:
                input.InjectPointerMove(point);
                break;
            case 2:
                input.InjectPointerUp(point);
                break;
            case 3:
                input.InjectKey(kKeys[a % std::size(kKeys)], (b & 1) != 0);
                break;
            case 4:
                input.InjectStick({Around(a), Around(b)});
                break;
            case 5:
                input.InjectFocusLost();
                break;
            case 6:
                run(a % 16 + 1, b / 255.0 * 0.1);
                break;
            default:
                run(1, 1.0 / 60.0);
                break;
        }
    }
    run(1, 1.0 / 60.0);

    // main's order: the scene goes before the services it uses.
    scene.Clear();
    scene.RemoveSystem(adverts);
    ui.reset();
    scene.RemoveSystem(physics);
    presentation->Attach(*g_parking);
    return 0;
}
