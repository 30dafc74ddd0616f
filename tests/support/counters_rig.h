// The persistent counters and the shop in a small scene built in code: the
// "UI" object with ManagerMecanique and its labels and bar, a shop screen
// with ShopManager and six buttons pressed through the pointer, and a
// "GameManager" whose spawner can be switched on (for the menu's diamond
// rain). The store is a file, so a second rig on the same path is the game
// launched again.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "battle/game_manager.h"
#include "enemies/spawen_manager.h"
#include "loot/loot_types.h"
#include "loot/manager_mecanique.h"
#include "loot/shop_manager.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/store/prefs.h"
#include "platform/store/store_commit.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_text.h"
#include "support/scratch_dir.h"
#include "support/ui_rig.h"

namespace test {

// A fresh directory for store files, this process's own, removed with the object.
struct StoreDir {
    ScratchDir dir;
    explicit StoreDir(const std::string& name) : dir("hf_counters_" + name) {}
    std::filesystem::path Store() const { return dir / "prefs.db"; }
};

struct CountersRig {
    static constexpr double kDt = 1.0 / 60.0;
    static constexpr std::array<const char*, 6> kHandlers{"Geems", "WeaponDesign",   "BonePendant",
                                                          "BoneM", "ClothingDesign", "ShoesDesign"};

    // An empty path keeps the store in memory.
    explicit CountersRig(const std::filesystem::path& storePath = {})
        : store(engine::Prefs::Open(storePath)) {
        game::RegisterLootTypes();
        scene.SetRandom(&random);
        scene.SetStore(store.get());
        keptSystems.push_back(scene.AddSystem(storeCommit));
        keptSystems.push_back(scene.AddSystem(input));
        keptSystems.push_back(scene.AddSystem(ui));
        Build();
    }
    ~CountersRig() {
        scene.Clear();
        scene.RemoveSystem(ui);
        scene.RemoveSystem(input);
    }
    CountersRig(const CountersRig&) = delete;
    CountersRig& operator=(const CountersRig&) = delete;

    engine::Text& Label(engine::SceneObject& parent, const std::string& name, float y) {
        engine::SceneObject& o = Box(parent, name, {0.0f, y, 400.0f, 60.0f});
        return o.Add<engine::Text>();
    }
    static engine::SceneObject& Box(engine::SceneObject& parent, const std::string& name, engine::Rect r) {
        return UiRig::Box(parent, name, r);
    }

    void Build() {
        engine::SceneObject& canvas = scene.Create("Canvas");
        canvas.Add<engine::Canvas>();
        engine::SceneObject& menu = Box(canvas, "MainMenu", {0.0f, 0.0f, 1080.0f, 1920.0f});
        flash = &Label(menu, "Flash", 0.0f);
        gems = &Label(menu, "Gems", 60.0f);
        coins = &Label(menu, "Coins", 120.0f);
        flashTime = &Label(menu, "FlashTime", 180.0f);
        gemsTime = &Label(menu, "GemsTime", 240.0f);
        coinsTime = &Label(menu, "CoinsTime", 300.0f);
        for (engine::Text* t : {flashTime, gemsTime, coinsTime}) t->SetText("--:--");
        bar = &Box(menu, "Bar", {0.0f, 360.0f, 800.0f, 40.0f}).Add<engine::Image>();
        bar->fillMethod = engine::Image::Fill::Horizontal;
        bar->SetFillAmount(0.0f);
        level = &Label(menu, "Level", 400.0f);

        engine::SceneObject& uiObject = scene.Create("UI");
        mecanique = &uiObject.Add<game::ManagerMecanique>();
        mecanique->Flash = flash;
        mecanique->Gems = gems;
        mecanique->Coins = coins;
        mecanique->FlashTime = flashTime;
        mecanique->GemsTime = gemsTime;
        mecanique->CoinsTime = coinsTime;
        mecanique->BarLevel = bar;
        mecanique->ValueLevel = level;

        engine::SceneObject& shopScreen = Box(canvas, "Shop", {0.0f, 500.0f, 1080.0f, 1100.0f});
        shop = &shopScreen.Add<game::ShopManager>();
        shop->Mecanique = mecanique;
        for (size_t i = 0; i < buttons.size(); ++i) {
            const float x = (i % 2) * 540.0f, y = 500.0f + static_cast<float>(i / 2) * 360.0f;
            engine::SceneObject& o =
                Box(shopScreen, "Item" + std::to_string(i), {x + 20.0f, y + 20.0f, 500.0f, 320.0f});
            o.Add<engine::Image>();
            buttons[i] = &o.Add<engine::Button>();
            buttons[i]->onClick.bound.push_back({engine::Ref<engine::Object>(shop), kHandlers[i], ""});
        }
        shop->btn0 = buttons[0];
        shop->btn1 = buttons[1];
        shop->btn2 = buttons[2];
        shop->btn3 = buttons[3];
        shop->btn4 = buttons[4];
        shop->btn5 = buttons[5];

        // The hub stays switched off: only its Spawner reference is read here.
        engine::SceneObject& hubObject = scene.Create("GameManager");
        hub = &hubObject.Add<game::GameManager>();
        hub->SetEnabled(false);
        spawners = &scene.Create("Spawners");
        spawners->SetActive(false);
        spawner = &scene.Create("ZombieSpawner", spawners).Add<game::SpawenManager>();
        hub->Spawner = spawner;
    }

    void Frame() { scene.RunFrame(kDt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // A finger on the centre of the button: down, a frame, up, a frame.
    void Press(engine::Button& button) {
        const engine::Rect r = button.Owner().Get<engine::RectTransform>()->CanvasRect();
        const engine::Vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        input.InjectPointerDown(at);
        Frame();
        input.InjectPointerUp(at);
        Frame();
    }

    engine::Random random{5};
    std::unique_ptr<engine::Prefs> store;
    engine::StoreCommit storeCommit{*store};  // the game's end-of-frame commit
    engine::Scene scene;
    engine::Input input;
    engine::UiSystem ui{scene, input};

    game::ManagerMecanique* mecanique = nullptr;
    game::ShopManager* shop = nullptr;
    game::GameManager* hub = nullptr;
    game::SpawenManager* spawner = nullptr;
    engine::SceneObject* spawners = nullptr;
    engine::Text *flash = nullptr, *gems = nullptr, *coins = nullptr;
    engine::Text *flashTime = nullptr, *gemsTime = nullptr, *coinsTime = nullptr;
    engine::Text* level = nullptr;
    engine::Image* bar = nullptr;
    std::array<engine::Button*, 6> buttons{};
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

}  // namespace test
