// The shop's six buttons, pressed with the pointer: prices at their edges,
// the multipliers held within 32 bits, a refused purchase leaving its button
// usable, a bought item greyed out and deaf to a second press, and every
// purchase stored in its own frame so that it survives a restart.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "battle/game_manager.h"
#include "game_types.h"
#include "loot/drop_dowen_effect.h"
#include "menus/manager_floating_btn.h"
#include "platform/core/scene_file.h"
#include "platform/render/assets.h"
#include "support/counters_rig.h"

namespace {

using test::CountersRig;
using test::StoreDir;

// Presses shop buttons on a CountersRig and compares the counter, its label, the button's state
// and the stored value afterwards. The starting amount goes into the store first, and a frame then
// brings it into the counters, so that order matters in each rig test. Tests about saving give the
// rig a store in a StoreDir, which outlives the rig. The last test leaves the rig aside, loads the
// shipped scene and checks the references and handler names that connect menu, shop and navigation
// bar.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The values index the rig's buttons and kHandlers, and the shipped scene's btn0 to btn5 follow
// the same order. Moving an entry would press one button and name another.
enum Item { kGeems, kWeaponDesign, kBonePendant, kBoneM, kClothingDesign, kShoesDesign };

// The weapon design costs 400 and the clothing design 5000. Rows just below, at and just above
// each price pin down the comparison, and the last row makes sure clothing is not sold at the
// weapon's price.
TEST(Shop, CoinPricesAtTheirEdges) {
    const struct {
        Item item;
        int32_t coins;
        int32_t left;
        bool bought;
    } cases[] = {
        {kWeaponDesign, 0, 0, false},
        {kWeaponDesign, 399, 399, false},
        {kWeaponDesign, 400, 0, true},
        {kWeaponDesign, 401, 1, true},
        {kWeaponDesign, kMax, kMax - 400, true},
        {kClothingDesign, 4999, 4999, false},
        {kClothingDesign, 5000, 0, true},
        {kClothingDesign, 5001, 1, true},
        {kClothingDesign, 400, 400, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(CountersRig::kHandlers[c.item]) + " " + std::to_string(c.coins));
        CountersRig rig;
        rig.store->SetInt("coins", c.coins);
        rig.Frame();
        rig.Press(*rig.buttons[c.item]);
        EXPECT_EQ(rig.mecanique->CoinsInt, c.left);
        // The label must already show the new total when Press returns, not a frame later.
        EXPECT_EQ(rig.coins->GetText(), std::to_string(c.left));
        // A sale greys the button out; a refusal leaves it as it was.
        EXPECT_EQ(rig.buttons[c.item]->Interactable(), !c.bought);
        EXPECT_EQ(rig.store->GetInt("coins"), c.left);
        // No other counter moves, and no other button greys out.
        EXPECT_EQ(rig.mecanique->GemsInt, 0);
        for (size_t i = 0; i < rig.buttons.size(); ++i) {
            if (i != static_cast<size_t>(c.item)) {
                EXPECT_TRUE(rig.buttons[i]->Interactable()) << i;
            }
        }
    }
}

// Gems are multiplied by 3 and coins by 20, and a product that does not fit is held at the largest
// value. 715827882 * 3 = 2147483646 fits, while one gem more would give 2147483649. For coins,
// 107374182 * 20 = 2147483640 fits and one more gives 2147483660.
TEST(Shop, MultipliersStayWithinThirtyTwoBits) {
    const struct {
        Item item;
        int32_t value;
        int32_t result;
    } cases[] = {
        {kGeems, 0, 0},
        {kGeems, 5, 15},
        {kGeems, 715827882, 2147483646},  // the largest that still fits
        {kGeems, 715827883, kMax},
        {kGeems, kMax, kMax},
        {kBonePendant, 0, 0},
        {kBonePendant, 7, 140},
        {kBonePendant, 107374182, 2147483640},
        {kBonePendant, 107374183, kMax},
        {kBonePendant, kMax, kMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(CountersRig::kHandlers[c.item]) + " " + std::to_string(c.value));
        CountersRig rig;
        const char* key = c.item == kGeems ? "gems" : "coins";
        rig.store->SetInt(key, c.value);
        rig.Frame();
        rig.Press(*rig.buttons[c.item]);
        const int32_t now = c.item == kGeems ? rig.mecanique->GemsInt : rig.mecanique->CoinsInt;
        EXPECT_EQ(now, c.result);
        EXPECT_EQ(rig.store->GetInt(key), c.result);
        // The button counts as sold even when the amount was 0 and the multiplication changed
        // nothing.
        EXPECT_FALSE(rig.buttons[c.item]->Interactable());
    }
}

// Calls the function directly, which also reaches negative amounts. The lower end is held like the
// upper one: the smallest value times 20 stays the smallest value, while -5 * 3 is simply -15.
TEST(Shop, TheProductIsWorkedOutInSixtyFourBits) {
    const struct {
        int32_t value, factor, result;
    } cases[] = {
        {5, 3, 15},      {7, 20, 140},
        {kMax, 3, kMax}, {kMax / 20 + 1, 20, kMax},
        {-5, 3, -15},    {std::numeric_limits<int32_t>::min(), 20, std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::ShopManager::Multiplied(c.value, c.factor), c.result) << c.value;
}

TEST(Shop, ARefusedPurchaseLeavesTheButtonUsable) {
    CountersRig rig;
    // One coin short of the 400 that the weapon design costs.
    rig.store->SetInt("coins", 399);
    rig.Frame();
    engine::Button& weapon = *rig.buttons[kWeaponDesign];
    rig.Press(weapon);
    EXPECT_TRUE(weapon.Interactable());
    EXPECT_EQ(rig.mecanique->CoinsInt, 399);
    // One more coin picked up, and the same button sells.
    rig.mecanique->CoinsInt += 1;
    // The extra coin was added to the counter and not to the store, so the sale has to go by the
    // live counter. The store then receives the result, 0.
    rig.Press(weapon);
    EXPECT_FALSE(weapon.Interactable());
    EXPECT_EQ(rig.mecanique->CoinsInt, 0);
    EXPECT_EQ(rig.store->GetInt("coins"), 0);
}

TEST(Shop, ASecondPressAfterAPurchaseIsIgnored) {
    // The starting amounts would allow a second sale: 800 would fall to 0, 10000 to 0, 5 gems
    // would grow to 45 and 7 coins to 2800. An unwanted second purchase therefore shows in the
    // numbers.
    const struct {
        Item item;
        const char* key;
        int32_t start;
        int32_t afterOne;
    } cases[] = {
        {kGeems, "gems", 5, 15},
        {kWeaponDesign, "coins", 800, 400},
        {kBonePendant, "coins", 7, 140},
        {kClothingDesign, "coins", 10000, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CountersRig::kHandlers[c.item]);
        CountersRig rig;
        rig.store->SetInt(c.key, c.start);
        rig.Frame();
        rig.Press(*rig.buttons[c.item]);
        rig.Press(*rig.buttons[c.item]);
        // A click from code does not buy a sold item either.
        rig.buttons[c.item]->Click();
        // Runs one more frame so that a late effect of the extra presses would show before the
        // checks.
        rig.Frame();
        const int32_t now = c.item == kGeems ? rig.mecanique->GemsInt : rig.mecanique->CoinsInt;
        EXPECT_EQ(now, c.afterOne);
        EXPECT_EQ(rig.store->GetInt(c.key), c.afterOne);
        EXPECT_FALSE(rig.buttons[c.item]->Interactable());
    }
}

TEST(Shop, ItemsWithNothingOnSaleChangeNothingAndStayUsable) {
    for (Item item : {kBoneM, kShoesDesign}) {
        SCOPED_TRACE(CountersRig::kHandlers[item]);
        CountersRig rig;
        // 6000 coins cover both prices the shop asks elsewhere, so a lack of coins cannot be the
        // reason that nothing happens.
        rig.store->SetInt("coins", 6000);
        rig.store->SetInt("gems", 9);
        rig.Frame();
        rig.Press(*rig.buttons[item]);
        rig.Press(*rig.buttons[item]);
        EXPECT_EQ(rig.mecanique->CoinsInt, 6000);
        EXPECT_EQ(rig.mecanique->GemsInt, 9);
        EXPECT_TRUE(rig.buttons[item]->Interactable());
    }
}

TEST(Shop, APurchaseIsStoredInItsOwnFrame) {
    const struct {
        Item item;
        const char* key;
        int32_t start;
        int32_t after;
    } cases[] = {
        {kGeems, "gems", 5, 15},
        {kWeaponDesign, "coins", 401, 1},
        {kBonePendant, "coins", 7, 140},
        {kClothingDesign, "coins", 5000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CountersRig::kHandlers[c.item]);
        // The handler's name is part of the directory name, which keeps the cases from sharing a
        // store.
        StoreDir dir(std::string("shop_frame_") + CountersRig::kHandlers[c.item]);
        CountersRig rig(dir.Store());
        rig.store->SetInt(c.key, c.start);
        rig.Frame();
        // The starting amount has already been committed by the first frame. Rows counted from
        // here on belong to the press.
        EXPECT_FALSE(rig.store->HasPendingWrites());
        const uint64_t rows = rig.store->RowsWritten();
        // The press lands in the frame of the pointer's release: that frame's
        // commit writes the counter.
        rig.Press(*rig.buttons[c.item]);
        EXPECT_FALSE(rig.store->HasPendingWrites());
        // Having no pending writes would also be true if the purchase had never reached the store,
        // so the row count must have grown as well.
        EXPECT_GT(rig.store->RowsWritten(), rows);
        EXPECT_EQ(rig.store->GetInt(c.key), c.after);
    }
}

TEST(Shop, APurchaseSurvivesARestart) {
    const struct {
        Item item;
        const char* key;
        int32_t start;
        int32_t after;
    } cases[] = {
        {kGeems, "gems", 5, 15},
        {kWeaponDesign, "coins", 400, 0},
        {kBonePendant, "coins", 7, 140},
        {kClothingDesign, "coins", 5001, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CountersRig::kHandlers[c.item]);
        // Declared outside the inner block so that the directory is still there for the second
        // rig.
        StoreDir dir(std::string("shop_restart_") + CountersRig::kHandlers[c.item]);
        {
            // The first rig ends with this block, before the second opens the same directory.
            // Nothing in the test asks for a save.
            CountersRig first(dir.Store());
            first.store->SetInt(c.key, c.start);
            first.Frame();
            first.Press(*first.buttons[c.item]);
            ASSERT_FALSE(first.buttons[c.item]->Interactable());
        }
        CountersRig second(dir.Store());
        // No amount is set this time, so what the counters show after this frame comes from the
        // stored file.
        second.Frame();
        const int32_t now = c.item == kGeems ? second.mecanique->GemsInt : second.mecanique->CoinsInt;
        EXPECT_EQ(now, c.after);
        // No purchase list is kept: the next launch sells again.
        EXPECT_TRUE(second.buttons[c.item]->Interactable());
    }
}

// The shipped scene: the counters on the main menu, the shop screen and its
// buttons bound to their handlers, the rain, and the bottom band left free.
TEST(ShopScene, TheMenuAndTheShopAreWired) {
    // Comes before the scene is loaded, because the scene's objects carry the game's own component
    // types.
    game::RegisterGameTypes();
    // The assets, the random source and the store are declared before the scene, so they are
    // destroyed after it; the scene is given pointers to the last two.
    engine::Assets assets{HF_SOURCE_DIR "/content"};
    engine::Random random{3};
    std::unique_ptr<engine::Prefs> store = engine::Prefs::Open({});
    engine::Scene scene;
    scene.SetRandom(&random);
    scene.SetStore(store.get());
    ASSERT_NO_THROW(engine::LoadSceneFolder(
        scene, HF_SOURCE_DIR "/content/scenes",
        [&assets](std::string_view kind, std::string_view name) { return assets.Resolve(kind, name); }));
    // Reports a missing path but returns the first root instead of stopping, so the caller always
    // has an object to use. The Get that follows then usually finds no component, and the ASSERT
    // after it ends the test.
    auto at = [&scene](const std::string& path) -> engine::SceneObject& {
        engine::SceneObject* o = scene.FindPath(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return o ? *o : *scene.Roots().front();
    };

    auto* mecanique = at("UI").Get<game::ManagerMecanique>();
    ASSERT_NE(mecanique, nullptr);
    for (engine::Text* label :
         {mecanique->Flash.Get(), mecanique->Gems.Get(), mecanique->Coins.Get(), mecanique->FlashTime.Get(),
          mecanique->GemsTime.Get(), mecanique->CoinsTime.Get(), mecanique->ValueLevel.Get()}) {
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->Owner().IsChildOf(at("Canvas/MainMenu"))) << label->Owner().Path();
    }
    ASSERT_NE(mecanique->BarLevel.Get(), nullptr);
    EXPECT_EQ(mecanique->BarLevel->fillMethod, engine::Image::Fill::Horizontal);

    engine::SceneObject& screen = at("Canvas/Shop");
    // The shop starts closed. FindPath still reaches it because paths see inactive objects.
    EXPECT_FALSE(screen.ActiveSelf());
    auto* shop = screen.Get<game::ShopManager>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->Mecanique.Get(), mecanique);
    // Listed by number so that index i matches kHandlers[i] in the loop below.
    const engine::Ref<engine::Button>* buttons[] = {&shop->btn0, &shop->btn1, &shop->btn2,
                                                    &shop->btn3, &shop->btn4, &shop->btn5};
    for (size_t i = 0; i < 6; ++i) {
        engine::Button* b = buttons[i]->Get();
        ASSERT_NE(b, nullptr) << i;
        EXPECT_TRUE(b->Owner().IsChildOf(screen));
        // Exactly one binding: with none, reading the first entry would be out of range, and with
        // two, one press would run two handlers.
        ASSERT_EQ(b->onClick.bound.size(), 1u);
        EXPECT_EQ(b->onClick.bound[0].target.Get(), shop);
        // Handlers are bound by name in the scene data, so renaming one in the code alone breaks
        // this check and not the build.
        EXPECT_EQ(b->onClick.bound[0].method, CountersRig::kHandlers[i]);
        EXPECT_TRUE(b->interactable);
    }

    // The shop is a tab of the navigation bar; its close button goes home.
    auto* bar = at("Canvas/NavigationBar").Get<game::ManagerFloatingBtn>();
    ASSERT_NE(bar, nullptr);
    // The bar reaches its screens through Manager, so this must be the same shop screen that was
    // checked above.
    EXPECT_EQ(bar->Manager->ScreenShop.Get(), &screen);
    const struct {
        const char* path;
        const char* method;
    } openers[] = {{"Canvas/NavigationBar/Shop", "CheckFirst"}, {"Canvas/Shop/Close", "CheckCenter"}};
    for (const auto& o : openers) {
        auto* b = at(o.path).Get<engine::Button>();
        ASSERT_NE(b, nullptr) << o.path;
        ASSERT_EQ(b->onClick.bound.size(), 1u);
        EXPECT_EQ(b->onClick.bound[0].target.Get(), bar);
        EXPECT_EQ(b->onClick.bound[0].method, o.method);
    }
    auto* refill = at("Canvas/MainMenu/FlashCounter/Refill").Get<engine::Button>();
    ASSERT_NE(refill, nullptr);
    // at(0) throws if nothing is bound, which takes the place of the size check used for the other
    // buttons.
    EXPECT_EQ(refill->onClick.bound.at(0).target.Get(), mecanique);
    EXPECT_EQ(refill->onClick.bound.at(0).method, "SetStart");

    auto* rain = at("Canvas/MainMenu/DiamondRain").Get<game::dropDowenEffect>();
    ASSERT_NE(rain, nullptr);
    // Both point to templates, which are not part of the live scene and do not turn up in its
    // lookups.
    EXPECT_EQ(rain->Diamond.Get(), scene.Template("RainDiamond"));
    EXPECT_EQ(rain->DiamondRed.Get(), scene.Template("RainDiamondRed"));

    // Readable text, and the bottom band of the menu is left for the navigation bar.
    std::vector<engine::SceneObject*> ours = {&screen};
    for (const char* name : {"CoinsCounter", "GemsCounter", "FlashCounter", "PlayerLevel", "DiamondRain"})
        ours.push_back(&at(std::string("Canvas/MainMenu/") + name));
    for (engine::SceneObject* root : ours) {
        for (engine::Text* t : root->GetAllInChildren<engine::Text>(true))
            EXPECT_GE(t->fontSize, 42.0f) << t->Owner().Path();
        // Only the parts of the main menu must leave the band free; the shop screen is checked for
        // text size alone.
        if (root == &screen) continue;
        // y grows downwards, so a bottom edge may be at most 1920 - 300 = 1620.
        for (engine::RectTransform* r : root->GetAllInChildren<engine::RectTransform>(true))
            EXPECT_LE(r->CanvasRect().Bottom(), 1920.0f - 300.0f) << r->Owner().Path();
    }
    // Empties the scene while the store, the random source and the assets are all still alive.
    scene.Clear();
}

}  // namespace
