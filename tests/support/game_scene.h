// The shipped game scene (content/scenes) loaded for a test, with the
// services it needs: a seeded random source, an in-memory store, physics and
// no adverts. Objects are reached by path.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game_types.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_object.h"
#include "platform/host/adverts.h"
#include "platform/physics/physics.h"
#include "platform/render/assets.h"
#include "platform/store/prefs.h"
#include "platform/store/store_commit.h"
#include "shared/game_layers.h"

namespace test {

// The services a loaded game scene runs on, wired as the game wires them:
// a seeded random source, an in-memory store committed at each frame's end,
// physics with the game's layers, and no adverts.
struct GameServices {
    explicit GameServices(uint64_t seed, bool gridTriggers = true) : random(seed) {
        game::RegisterGameTypes();
        scene.SetRandom(&random);
        scene.SetStore(store.get());
        keptSystems.push_back(scene.AddSystem(storeCommit));
        physics.SetLayers(game::GameLayers());
        physics.SetGridTriggers(gridTriggers);
        keptSystems.push_back(scene.AddSystem(physics));
        keptSystems.push_back(scene.AddSystem(adverts));
    }
    ~GameServices() { scene.Clear(); }
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // The shipped scenes, their art resolved from the content folder.
    void LoadGame() {
        engine::LoadSceneFolder(
            scene, HF_SOURCE_DIR "/content/scenes",
            [this](std::string_view kind, std::string_view name) { return assets.Resolve(kind, name); });
    }

    engine::Assets assets{HF_SOURCE_DIR "/content"};
    engine::Random random;
    std::unique_ptr<engine::Prefs> store = engine::Prefs::Open({});
    engine::StoreCommit storeCommit{*store};  // the game's end-of-frame commit
    engine::PhysicsWorld physics{{0.0f, 0.0f}};
    engine::NoAdverts adverts;
    engine::Scene scene;
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

class GameSceneTest : public ::testing::Test, protected GameServices {
protected:
    explicit GameSceneTest(uint64_t seed) : GameServices(seed) {}

    void SetUp() override { LoadGame(); }
    void TearDown() override { scene.Clear(); }
    // The object at a path; a failure (and some object) when there is none.
    engine::SceneObject& At(const std::string& path) {
        engine::SceneObject* o = scene.FindPath(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return o ? *o : *scene.Roots().front();
    }
};

}  // namespace test
