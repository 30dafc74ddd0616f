// The game scene as shipped in content/scenes (game.json and the files before it): it loads whole with
// the engine's asset resolver, its art loads without placeholders, the
// objects that scripts and dumps reach by path are there, and a press of PLAY
// starts a battle in the arena.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "battle/boolean_manager.h"
#include "battle/game_manager.h"
#include "battle/ui_manager.h"
#include "game_types.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_object.h"
#include "platform/host/adverts.h"
#include "platform/physics/physics.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/render/preloader.h"
#include "platform/render/presentation.h"
#include "platform/render/sprite.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_types.h"
#include "player/player_manager.h"
#include "support/probe.h"

namespace {

// Simulated time per frame: one second takes 60 frames.
constexpr double kDt = 1.0 / 60.0;

// The scene is declared last and so destroyed first, while the assets, random source, store and
// systems it was given still exist. Moving it above them would reverse that.
class GameScene : public ::testing::Test {
protected:
    // Loading is left to each test, so the types, random source and store are in place before any
    // object is built.
    void SetUp() override {
        game::RegisterGameTypes();
        scene.SetRandom(&random);
        scene.SetStore(store.get());
    }
    // Runs after the test body, whose local system handles are gone by then. The loading test adds
    // neither system, so these calls must also be fine for a system the scene does not hold.
    void TearDown() override {
        scene.RemoveSystem(physics);
        scene.RemoveSystem(adverts);
    }

    // Asset names in the scene files go through the fixture's assets, which is why a test can ask
    // the same object for errors afterwards. It is separate from SetUp so that one test can check
    // for exceptions and the other can add its systems first.
    void Load() {
        engine::LoadSceneFolder(
            scene, HF_SOURCE_DIR "/content/scenes",
            [this](std::string_view kind, std::string_view name) { return assets.Resolve(kind, name); });
    }
    // A wrong path is recorded as a failure without ending the test, and the first root stands in
    // so that the caller has a valid reference. Checks that follow then look at the wrong object,
    // so read the "no object at" message first. The scene must have at least one root.
    engine::SceneObject& At(const std::string& path) {
        engine::SceneObject* o = scene.FindPath(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return o ? *o : *scene.Roots().front();
    }
    void Seconds(double seconds) { test::RunSeconds(scene, seconds, kDt); }

    engine::Assets assets{HF_SOURCE_DIR "/content"};
    engine::Random random{3};
    std::unique_ptr<engine::Prefs> store = engine::Prefs::Open({});
    engine::PhysicsWorld physics{{0.0f, 0.0f}};
    engine::NoAdverts adverts;
    engine::Scene scene;
};

// No system is added and no frame is run, so this test sees the scene exactly as the files
// describe it.
TEST_F(GameScene, LoadsWithEveryContractObjectAndItsArt) {
    ASSERT_NO_THROW(Load());

    // The roots scripts and dumps address by path.
    for (const char* root :
         {"Controller", "GameManager", "UI", "Clock", "Splash", "Levels", "Weapons", "WeaponOffer",
          "Spawners", "Menus", "Sound", "Vibration", "Music", "Camera", "World", "Level", "Canvas"})
        EXPECT_NE(scene.FindPath(root), nullptr) << root;
    // Path lookup has to reach inactive objects too: World is found here and is then expected to
    // be off.
    EXPECT_FALSE(At("World").ActiveSelf());
    EXPECT_FALSE(At("Music").ActiveSelf());
    EXPECT_TRUE(At("Level").ActiveSelf());

    // Screens: only the splash shows at start.
    EXPECT_TRUE(At("Canvas/Splash").ActiveSelf());
    for (const char* hidden :
         {"Canvas/MainMenu", "Canvas/GamePlay", "Canvas/WeaponOffer", "Canvas/Pause", "Canvas/Finish",
          "Canvas/Fade", "Canvas/FadeGamePlay", "Canvas/Flash", "Canvas/GamePlay/Health",
          "Canvas/GamePlay/WeaponBar", "Canvas/Shop", "Canvas/Equipment", "Canvas/Death", "Canvas/Evolve",
          "Canvas/NavigationBar", "Canvas/Settings", "Canvas/Messages"})
        EXPECT_FALSE(At(hidden).ActiveSelf()) << hidden;

    // Every button calls the handler its screen is for.
    const struct {
        // Path of the button, then the type name of the component its first listener targets, then
        // the method that listener names.
        const char* path;
        const char* target;
        const char* method;
    } buttons[] = {
        {"Canvas/MainMenu/Play", "UIManager", "PlayBtn"},
        {"Canvas/GamePlay/PauseButton", "UIManager", "Pause"},
        {"Canvas/Pause/Resume", "UIManager", "Resume"},
        {"Canvas/Pause/Back", "UIManager", "BackBtn"},
        {"Canvas/Finish/Back", "UIManager", "BackFinish"},
        {"Canvas/WeaponOffer/Card1", "GameManager", "FirstCont"},
        {"Canvas/WeaponOffer/Card2", "GameManager", "SecondCont"},
        {"Canvas/WeaponOffer/Card3", "GameManager", "ThirdCont"},
        {"Canvas/NavigationBar/Home", "ManagerFloatingBtn", "CheckCenter"},
        {"Canvas/NavigationBar/Shop", "ManagerFloatingBtn", "CheckFirst"},
        {"Canvas/NavigationBar/Equipment", "ManagerFloatingBtn", "CheckFirstMinse"},
        {"Canvas/NavigationBar/Death", "ManagerFloatingBtn", "CheckSecond"},
        {"Canvas/NavigationBar/Evolve", "ManagerFloatingBtn", "CheckThird"},
        {"Canvas/MainMenu/Settings", "MainMenu", "OpenSetting"},
        {"Canvas/MainMenu/Messages", "MainMenu", "OpenMessages"},
    };
    // The ASSERT checks return from the whole test, not just from this round, so buttons later in
    // the table go unchecked after one fails. They guard what follows: front() needs a non-empty
    // list and TypeOf needs a live target.
    for (const auto& b : buttons) {
        auto* button = At(b.path).Get<engine::Button>();
        ASSERT_NE(button, nullptr) << b.path;
        ASSERT_FALSE(button->onClick.bound.empty()) << b.path;
        const engine::BoundListener& listener = button->onClick.bound.front();
        ASSERT_NE(listener.target.Get(), nullptr) << b.path;
        EXPECT_EQ(engine::ButtonHandlers::TypeOf(*listener.target), b.target) << b.path;
        EXPECT_EQ(listener.method, b.method) << b.path;
        EXPECT_NE(button->TargetGraphic(), nullptr) << b.path;
        // Only the cards carry a second handler: the offer's cleanup of its run-time listeners.
        const bool card = std::string_view(b.path).find("WeaponOffer/Card") != std::string_view::npos;
        // The exact count catches a handler bound twice as well as a missing one. For
        // "Canvas/WeaponOffer/Card1" the search matches and 2 are expected; for
        // "Canvas/MainMenu/Play" it does not, and 1 is. On a card the choice comes first and the
        // cleanup last, which is why front() and back() are read.
        ASSERT_EQ(button->onClick.bound.size(), card ? 2u : 1u) << b.path;
        if (card) {
            const engine::BoundListener& cleanup = button->onClick.bound.back();
            ASSERT_NE(cleanup.target.Get(), nullptr) << b.path;
            EXPECT_EQ(engine::ButtonHandlers::TypeOf(*cleanup.target), "ManagerWeapons") << b.path;
            EXPECT_EQ(cleanup.method, "ClearButton") << b.path;
        }
    }

    // The hub reaches its bars, labels and screens.
    auto* hub = At("GameManager").Get<game::GameManager>();
    ASSERT_NE(hub, nullptr);
    // Comparing addresses proves that the reference leads to the very component at that path, not
    // merely to one of the right type. Further down, where only null is ruled out, a reference to
    // another object of the same type would still pass.
    EXPECT_EQ(hub->HealthBar.Get(), At("Canvas/GamePlay/Health/HealthBar").Get<engine::Image>());
    EXPECT_EQ(hub->HealthBar->fillMethod, engine::Image::Fill::Horizontal);
    EXPECT_EQ(hub->HealthBar->Color(), (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(hub->ReloadWeapon->fillMethod, engine::Image::Fill::Horizontal);
    EXPECT_EQ(hub->ScoringLevel->fillMethod, engine::Image::Fill::Horizontal);
    EXPECT_EQ(hub->ScreenAddonWap.Get(), &At("Canvas/WeaponOffer"));
    EXPECT_EQ(hub->ContainerWorld.Get(), &At("World"));
    EXPECT_EQ(hub->ValueKilledScreenFinish.Get(), At("Canvas/Finish/FinishKills").Get<engine::Text>());
    EXPECT_NE(hub->ScoringValue.Get(), nullptr);
    EXPECT_NE(hub->ScoringValueDeux.Get(), nullptr);
    EXPECT_NE(hub->ValueKilled.Get(), nullptr);
    EXPECT_NE(hub->CurrentCoins.Get(), nullptr);
    EXPECT_NE(hub->UIWeapon.Get(), nullptr);
    EXPECT_NE(hub->FillingFlash.Get(), nullptr);
    EXPECT_FALSE(hub->myColors.empty());

    // The player and the arena.
    engine::SceneObject& player = At("World/Player");
    EXPECT_EQ(player.Tag(), "Player");
    ASSERT_NE(player.Get<game::PlayerManager>(), nullptr);
    // The player's script is off as loaded; the battle test expects it on once PLAY has been
    // pressed.
    EXPECT_FALSE(player.Get<game::PlayerManager>()->Enabled());
    ASSERT_NE(player.Get<engine::RigidBody>(), nullptr);
    EXPECT_EQ(player.Get<engine::RigidBody>()->GravityScale(), 0.0f);
    EXPECT_TRUE(player.Get<engine::RigidBody>()->FreezeRotation());
    ASSERT_NE(player.Get<engine::SpriteRenderer>(), nullptr);
    const engine::Vec2 soldier = player.Get<engine::SpriteRenderer>()->sprite->WorldSize();
    // Allows a height of 0.85 to 1.15 world units.
    EXPECT_NEAR(soldier.y, 1.0f, 0.15f);

    // The arena is looked up as a template because it is not placed in the level until a battle
    // starts. The other test finds its copy at "Level/Arena(Clone)".
    engine::SceneObject* arena = scene.Template("Arena");
    ASSERT_NE(arena, nullptr);
    engine::SceneObject* start = arena->FindChild("PlayerStart");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->LocalPosition(), (engine::Vec3{0, 0, 0}));
    // A missing Floor gives null here instead of a crash, and the ASSERT below turns it into a
    // readable failure.
    auto* floor =
        arena->FindChild("Floor") ? arena->FindChild("Floor")->Get<engine::SpriteRenderer>() : nullptr;
    ASSERT_NE(floor, nullptr);
    EXPECT_NEAR(floor->sprite->WorldSize().x, 24.0f, 1.0f);
    EXPECT_NEAR(floor->sprite->WorldSize().y, 40.0f, 1.0f);
    EXPECT_LT(floor->sortingLayer, player.Get<engine::SpriteRenderer>()->sortingLayer);

    // About ten world units across the portrait width.
    auto* camera = At("Camera").Get<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->WorldView().width, 10.0f, 0.5f);

    // Every sprite the scene names exists, and all the art in content/ loads
    // as drawn: no placeholder anywhere.
    EXPECT_TRUE(assets.Errors().empty()) << assets.Errors().front();
    const engine::LoadReport report = assets.LoadAll();
    EXPECT_TRUE(report.errors.empty()) << report.errors.front();
    EXPECT_FALSE(floor->sprite->IsPlaceholder());
}

// Both systems join before the scene is loaded. The handles are kept in named locals because a
// system leaves the scene with its handle; dropping the result would take the system out at once.
TEST_F(GameScene, PlayStartsABattleInTheArena) {
    const engine::SystemHandle physicsSystem = scene.AddSystem(physics);
    const engine::SystemHandle advertsSystem = scene.AddSystem(adverts);
    Load();
    auto* boolean = At("Controller").Get<game::BooleanManager>();
    auto* hub = At("GameManager").Get<game::GameManager>();
    ASSERT_NE(boolean, nullptr);
    ASSERT_NE(hub, nullptr);

    // Past the loading bar the splash gives way to the menu: a new player's
    // first tab is the shop, and the home tab leads to the play button.
    Seconds(5.0);
    // Together with the check one second later this pins the end of the splash between 5 and 6
    // simulated seconds. A change to the loading time has to keep within that window or move both
    // checks.
    EXPECT_TRUE(At("Canvas/Splash").ActiveSelf());
    Seconds(1.0);
    EXPECT_FALSE(At("Canvas/Splash").ActiveSelf());
    EXPECT_TRUE(At("Canvas/NavigationBar").ActiveSelf());
    EXPECT_TRUE(At("Canvas/Shop").ActiveSelf());
    // Click calls the button's handlers directly, without pointer input, and no frame is run
    // before the checks, so the tab has to change within the call.
    At("Canvas/NavigationBar/Home").Get<engine::Button>()->Click();
    EXPECT_TRUE(At("Canvas/MainMenu").ActiveSelf());
    EXPECT_FALSE(At("Canvas/Shop").ActiveSelf());
    EXPECT_TRUE(At("Music").ActiveSelf());
    EXPECT_TRUE(adverts.Initialised());
    // Reaching the menu must not start the battle; only the press of PLAY below does.
    EXPECT_FALSE(boolean->GameStart);

    At("Canvas/MainMenu/Play").Get<engine::Button>()->Click();
    // The fade has to be up as soon as the click returns. One second later it must be gone again,
    // with the battle started behind it.
    EXPECT_TRUE(At("Canvas/Fade").ActiveSelf());
    Seconds(1.0);

    // The running state is held in two places, and both must be set.
    EXPECT_TRUE(boolean->GameStart);
    EXPECT_TRUE(hub->GameStart);
    EXPECT_FALSE(At("Canvas/Fade").ActiveSelf());
    EXPECT_FALSE(At("Canvas/MainMenu").ActiveSelf());
    EXPECT_TRUE(At("Canvas/GamePlay").ActiveSelf());
    EXPECT_FALSE(At("Canvas/NavigationBar").ActiveSelf()) << "the bar belongs to the menu";
    EXPECT_TRUE(At("Canvas/GamePlay/Health").ActiveSelf());
    EXPECT_TRUE(At("Canvas/GamePlay/WeaponBar").ActiveSelf());
    EXPECT_TRUE(At("World").ActiveSelf());
    EXPECT_TRUE(At("World/Player").Get<game::PlayerManager>()->Enabled());
    // The copy's name comes from cloning the template. FindPath is used rather than At because a
    // missing arena should end the test here, not fall back on a root.
    engine::SceneObject* level = scene.FindPath("Level/Arena(Clone)");
    ASSERT_NE(level, nullptr);
    EXPECT_NE(level->FindChild("PlayerStart"), nullptr);
    // The clock runs and shows the battle's time.
    EXPECT_EQ(At("Canvas/GamePlay/Time").Get<engine::Text>()->GetText(), "00:01");
}

}  // namespace

namespace {

// The loading screen names a listed file that is missing; the list must
// therefore name every file the content has, and no file it lacks.
TEST(ContentManifest, ListsExactlyTheFilesOfTheContent) {
    namespace fs = std::filesystem;
    const fs::path root = HF_SOURCE_DIR "/content";
    // Sets make the order of lines in the manifest irrelevant, and a file listed twice counts
    // once.
    std::set<std::string> listed, present;
    std::ifstream in(root / engine::Preloader::kManifest);
    // Stops here when the manifest cannot be opened; otherwise the list would be empty and the
    // comparison would report every content file as unlisted.
    ASSERT_TRUE(in) << "content/manifest.txt is missing: run tools/content_manifest.sh";
    // Blank lines and lines starting with '#' are skipped. The empty test comes first because
    // front() needs at least one character. Other lines are taken as they are, so a trailing space
    // would make a path differ.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() != '#') listed.insert(line);
    // Directories and the manifest itself are left out. Paths are made relative to the content
    // folder and written with forward slashes on every platform, so content/scenes/game.json
    // becomes "scenes/game.json", the form the manifest must use.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().filename() != engine::Preloader::kManifest)
            present.insert(e.path().lexically_relative(root).generic_string());
    // Equality checks both directions at once: a file missing from the list and a listed file that
    // does not exist both fail.
    EXPECT_EQ(listed, present) << "content/manifest.txt is out of date: run tools/content_manifest.sh";
}

}  // namespace
