// The persistent counters: loaded from the store on the first frame, shown on
// their labels and bar every frame, a full bar turning into a new level
// (stored at once), the flash refill, and the menu's diamond rain.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "loot/diamond_manager_ui.h"
#include "loot/drop_dowen_effect.h"
#include "platform/render/assets.h"
#include "shared/counter.h"
#include "support/counters_rig.h"

namespace {

using test::CountersRig;
using test::StoreDir;

// Most tests build a fresh rig, put values into its store before the first frame, when the
// counters load, then run frames and compare three views of one state: the fields of
// rig.mecanique, the label and bar contents, and the stored keys. Changes made in between go
// straight to the fields, through SetStart or through Contact, and the next frame shows them and
// turns a full bar into a level. The rain tests add an emitter under the menu of the same rig and
// read its children as the drops. They depend on what is active, so hiding the menu or starting
// the spawner decides whether drops live on.
struct Stored {
    int32_t flash, gems, coins, level;
    float score;
};

// The keys do not match the fields by name: the level is kept under "currentScore", while "Score"
// holds the bar's progress. Swapping them would load a fraction as a level. The tests call this
// before the first frame, because values written later are not what that frame loads.
void Put(engine::Prefs& store, const Stored& s) {
    store.SetInt("flash", s.flash);
    store.SetInt("gems", s.gems);
    store.SetInt("coins", s.coins);
    store.SetInt("currentScore", s.level);
    store.SetFloat("Score", s.score);
}

TEST(Counters, EmptyStoreShowsZeroEverywhere) {
    CountersRig rig;
    rig.Frame();
    EXPECT_EQ(rig.flash->GetText(), "0/100");
    EXPECT_EQ(rig.gems->GetText(), "0");
    EXPECT_EQ(rig.coins->GetText(), "0");
    EXPECT_EQ(rig.level->GetText(), "0");
    EXPECT_EQ(rig.bar->FillAmount(), 0.0f);
    EXPECT_EQ(rig.mecanique->LevelInt, 0);
    EXPECT_EQ(rig.mecanique->LevelLevel, 0.0f);
    // Nothing is written when nothing happened.
    EXPECT_FALSE(rig.store->HasKey("currentScore"));
    EXPECT_FALSE(rig.store->HasKey("Score"));
}

TEST(Counters, FirstFrameLoadsTheStoreAndEmptiesTheTimeLabels) {
    // The second row shows that the 100 on the flash label is no limit: 103 stays 103. The third
    // holds the largest 32-bit count, which must load unchanged. The scores 0.25 and 0.5 are exact
    // in binary, so the float comparisons below can ask for equality.
    const struct {
        Stored stored;
        const char* flash;
        const char* gems;
        const char* coins;
        const char* level;
        float fill;
    } cases[] = {
        {{3, 7, 40, 2, 0.25f}, "3/100", "7", "40", "2", 0.25f},
        {{103, 0, 0, 0, 0.0f}, "103/100", "0", "0", "0", 0.0f},
        {{100, 2147483647, 5000, 99, 0.5f}, "100/100", "2147483647", "5000", "99", 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flash);
        CountersRig rig;
        Put(*rig.store, c.stored);
        rig.Frame();
        EXPECT_EQ(rig.mecanique->FlashInt, c.stored.flash);
        EXPECT_EQ(rig.mecanique->GemsInt, c.stored.gems);
        EXPECT_EQ(rig.mecanique->CoinsInt, c.stored.coins);
        EXPECT_EQ(rig.mecanique->LevelInt, c.stored.level);
        EXPECT_EQ(rig.mecanique->LevelLevel, c.stored.score);
        EXPECT_EQ(rig.flash->GetText(), c.flash);
        EXPECT_EQ(rig.gems->GetText(), c.gems);
        EXPECT_EQ(rig.coins->GetText(), c.coins);
        EXPECT_EQ(rig.level->GetText(), c.level);
        EXPECT_EQ(rig.bar->FillAmount(), c.fill);
        EXPECT_EQ(rig.flashTime->GetText(), "");
        EXPECT_EQ(rig.gemsTime->GetText(), "");
        EXPECT_EQ(rig.coinsTime->GetText(), "");
    }
}

// Older versions added without a limit, so a save can hold a counter that
// wrapped past the ceiling: it reads as the ceiling, never as a negative count.
TEST(Counters, AWrappedSaveReadsAsTheCeiling) {
    // One step past the ceiling wraps to kMin, and kMin + 9 is ten steps past it. The rows with -1
    // and 0 mark the border: every negative row loads as the ceiling, while 0 is a real count and
    // stays 0.
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const struct {
        int32_t stored;
        int32_t loaded;
        const char* shown;
    } cases[] = {{kMin, game::kCounterCeiling, "2147483647"},
                 {kMin + 9, game::kCounterCeiling, "2147483647"},
                 {-1, game::kCounterCeiling, "2147483647"},
                 {0, 0, "0"},
                 {game::kCounterCeiling, game::kCounterCeiling, "2147483647"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CountersRig rig;
        // All four counts take the same value in one save. The score stays 0 so that no level-up
        // in the loading frame can alter LevelInt before it is compared.
        Put(*rig.store, {c.stored, c.stored, c.stored, c.stored, 0.0f});
        rig.Frame();
        EXPECT_EQ(rig.mecanique->FlashInt, c.loaded);
        EXPECT_EQ(rig.mecanique->GemsInt, c.loaded);
        EXPECT_EQ(rig.mecanique->CoinsInt, c.loaded);
        EXPECT_EQ(rig.mecanique->LevelInt, c.loaded);
        EXPECT_EQ(rig.flash->GetText(), std::string(c.shown) + "/100");
        EXPECT_EQ(rig.gems->GetText(), c.shown);
        EXPECT_EQ(rig.coins->GetText(), c.shown);
        EXPECT_EQ(rig.level->GetText(), c.shown);
    }
}

TEST(Counters, ADamagedProgressStartsTheBarOver) {
    // NaN is the hard case: it fails every ordered comparison, so a plain "below zero" test would
    // let it through, and adding to it gives NaN again, leaving a bar that never fills. The level
    // of 4 stored beside the damaged score must survive.
    for (const float score :
         {-0.5f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(score);
        CountersRig rig;
        Put(*rig.store, {0, 0, 0, 4, score});
        rig.Frame();
        EXPECT_EQ(rig.mecanique->LevelLevel, 0.0f);
        EXPECT_EQ(rig.bar->FillAmount(), 0.0f);
        EXPECT_EQ(rig.level->GetText(), "4");
        // and it fills again from there
        rig.mecanique->LevelLevel = 1.0f;
        rig.Frame();
        EXPECT_EQ(rig.level->GetText(), "5");
    }
}

TEST(Counters, EveryCountStopsAtItsCeiling) {
    // The third row lands exactly on the ceiling; the fifth would end one past it, 2147483645 + 3
    // = 2147483648. Overflow of a signed int is undefined in C++, so the limit has to be applied
    // before the sum is formed, not checked on the result.
    const struct {
        int32_t value, amount, sum;
    } cases[] = {{0, 1, 1},
                 {41, 3, 44},
                 {game::kCounterCeiling - 1, 1, game::kCounterCeiling},
                 {game::kCounterCeiling, 1, game::kCounterCeiling},
                 {game::kCounterCeiling - 2, 3, game::kCounterCeiling},
                 {game::kCounterCeiling, game::kCounterCeiling, game::kCounterCeiling}};
    for (const auto& c : cases)
        EXPECT_EQ(game::CountUp(c.value, c.amount), c.sum) << c.value << " + " << c.amount;
}

TEST(Counters, TheRefillAndTheLevelStopAtTheCeiling) {
    CountersRig rig;
    rig.Frame();
    rig.mecanique->FlashInt = game::kCounterCeiling - 1;
    // The first call starts one below the ceiling and has room for only 1 of its 3; the second
    // starts on the ceiling and must leave it there.
    rig.mecanique->SetStart();
    rig.mecanique->SetStart();
    rig.mecanique->LevelInt = game::kCounterCeiling;
    rig.mecanique->LevelLevel = 1.0f;
    // The level has no room left, yet the full bar is still spent: the progress returns to 0 and
    // the level is written to the store at the ceiling, as after an ordinary level-up.
    rig.Frame();
    EXPECT_EQ(rig.flash->GetText(), "2147483647/100");
    EXPECT_EQ(rig.store->GetInt("flash"), game::kCounterCeiling);
    EXPECT_EQ(rig.level->GetText(), "2147483647");
    EXPECT_EQ(rig.store->GetInt("currentScore"), game::kCounterCeiling);
    EXPECT_EQ(rig.mecanique->LevelLevel, 0.0f);
}

TEST(Counters, LabelsFollowTheFieldsEveryFrame) {
    CountersRig rig;
    rig.Frame();
    rig.mecanique->CoinsInt = 12;
    rig.mecanique->GemsInt = 4;
    rig.mecanique->FlashInt = 100;
    // Kept below 1, since a full bar would become a level in this frame and change the progress
    // under test.
    rig.mecanique->LevelLevel = 0.75f;
    rig.Frame();
    EXPECT_EQ(rig.coins->GetText(), "12");
    EXPECT_EQ(rig.gems->GetText(), "4");
    EXPECT_EQ(rig.flash->GetText(), "100/100");
    EXPECT_EQ(rig.bar->FillAmount(), 0.75f);
    // Shown, not stored: the counters that pickups own are stored by them.
    EXPECT_FALSE(rig.store->HasKey("coins"));
    EXPECT_FALSE(rig.store->HasKey("gems"));
}

// A diamond contact adds 0.005 and stores the sum, as the enemy zones do.
void Contact(CountersRig& rig) {
    // Nothing here checks for a full bar. The sum may reach 1 and is stored as it is; the next
    // frame turns it into a level and sets both the field and the stored score back to 0.
    rig.mecanique->LevelLevel += 0.005f;
    rig.store->SetFloat("Score", rig.mecanique->LevelLevel);
}

TEST(Counters, AFullBarRaisesTheLevelAndStoresIt) {
    // One contact is missing in both rows: 0.995 + 0.005 reaches 1. The second row shows that the
    // new level builds on the saved one, 6 becoming 7, instead of counting from zero.
    const struct {
        float score;
        int32_t level;
    } cases[] = {{0.995f, 0}, {0.995f, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CountersRig rig;
        Put(*rig.store, {0, 0, 0, c.level, c.score});
        // The loading frame has to come before the contact. Otherwise Contact would add to a field
        // not yet loaded and store that small sum over the saved 0.995.
        rig.Frame();
        EXPECT_EQ(rig.mecanique->LevelInt, c.level);
        Contact(rig);
        rig.Frame();
        EXPECT_EQ(rig.mecanique->LevelInt, c.level + 1);
        EXPECT_EQ(rig.mecanique->LevelLevel, 0.0f);
        EXPECT_EQ(rig.level->GetText(), std::to_string(c.level + 1));
        EXPECT_EQ(rig.store->GetFloat("Score"), 0.0f);
        EXPECT_EQ(rig.store->GetInt("currentScore"), c.level + 1);
        // The bar shows full in the frame of the level-up, empty from the next.
        EXPECT_EQ(rig.bar->FillAmount(), 1.0f);
        // This extra frame also shows that the full bar was used up: the level stays where it is
        // and does not rise a second time.
        rig.Frame();
        EXPECT_EQ(rig.bar->FillAmount(), 0.0f);
        EXPECT_EQ(rig.mecanique->LevelInt, c.level + 1);
    }
}

TEST(Counters, TwoHundredAndOneContactsFillTheBarFromEmpty) {
    // A level-up sets the progress to exactly 0 and carries nothing over, so the second level
    // costs another 201 contacts and arrives at 402, not at 400 or 401.
    const struct {
        int contacts;
        int32_t level;
    } cases[] = {{1, 0}, {200, 0}, {201, 1}, {402, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contacts);
        CountersRig rig;
        rig.Frame();
        // A frame follows each contact because fullness is judged per frame. Adding 402 contacts
        // before a single frame would bring the bar to about 2 and still give one level, with the
        // surplus dropped.
        for (int i = 0; i < c.contacts; ++i) {
            Contact(rig);
            rig.Frame();
        }
        EXPECT_EQ(rig.mecanique->LevelInt, c.level);
        EXPECT_EQ(rig.store->GetInt("currentScore"), c.level);
    }
    // Single precision: 200 additions stop just short of 1.
    float sum = 0.0f;
    for (int i = 0; i < 200; ++i) sum += 0.005f;
    EXPECT_EQ(sum, 0.9999992f);
    EXPECT_LT(sum, 1.0f);
}

TEST(Counters, AProgressAboveOneRaisesOneLevelOnly) {
    const float stored[] = {1.0f, 1.5f, 7.0f};
    for (float score : stored) {
        SCOPED_TRACE(score);
        CountersRig rig;
        Put(*rig.store, {0, 0, 0, 3, score});
        // Three frames give a carried surplus the chance to show. If a level-up took off only 1, a
        // score of 7 would raise the level in each frame, from 3 to 6; the expected 4 means that
        // the whole progress is discarded.
        rig.Frames(3);
        EXPECT_EQ(rig.mecanique->LevelInt, 4);
        EXPECT_EQ(rig.store->GetInt("currentScore"), 4);
        EXPECT_EQ(rig.store->GetFloat("Score"), 0.0f);
    }
}

TEST(Counters, LevelSurvivesARestart) {
    // Declared outside the inner block so that it outlives both rigs and hands each of them the
    // same saved data.
    StoreDir dir("level_restart");
    {
        // The block ends the first rig before the second one is built, so the second can know the
        // level only through the store. Only the score is preset here; with no saved level,
        // counting starts at 0.
        CountersRig first(dir.Store());
        first.store->SetFloat("Score", 0.995f);
        first.Frame();
        Contact(first);
        first.Frame();
        ASSERT_EQ(first.mecanique->LevelInt, 1);
    }
    CountersRig second(dir.Store());
    second.Frame();
    EXPECT_EQ(second.mecanique->LevelInt, 1);
    EXPECT_EQ(second.mecanique->LevelLevel, 0.0f);
    EXPECT_EQ(second.level->GetText(), "1");
}

TEST(Counters, SetStartAddsThreeFlashAndStoresIt) {
    // The last row crosses the 100 on the label: 98 becomes 101 and then 104, with no stop at 100.
    const struct {
        int32_t from;
        int presses;
        const char* shown;
        int32_t stored;
    } cases[] = {{0, 1, "3/100", 3}, {0, 2, "6/100", 6}, {98, 2, "104/100", 104}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        CountersRig rig;
        rig.store->SetInt("flash", c.from);
        rig.Frame();
        // The presses come without a frame between them, so each must build on the field left by
        // the one before. The frame after the loop is needed for the label, which is repainted per
        // frame.
        for (int i = 0; i < c.presses; ++i) rig.mecanique->SetStart();
        rig.Frame();
        EXPECT_EQ(rig.flash->GetText(), c.shown);
        EXPECT_EQ(rig.store->GetInt("flash"), c.stored);
    }
}

// ---------------------------------------------------------------- diamond rain

struct Rain {
    CountersRig rig;
    engine::SceneObject* emitter = nullptr;
    engine::SceneObject* green = nullptr;
    engine::SceneObject* red = nullptr;
    // The order is fixed by ValueColor, which indexes this array: 0 is green, 1 blue and 2 red.
    engine::Sprite* sprites[3] = {};

    // Both templates carry all three sprites, so a drop's name says which template it came from,
    // not which colour it shows; ValueColor decides that. The pointers are copied here, so the
    // sprites must be loaded before the first call, as the constructor does.
    engine::SceneObject& Template(const std::string& name) {
        engine::SceneObject& t = rig.scene.CreateTemplate(name);
        t.Add<engine::RectTransform>().sizeDelta = {54.0f, 54.0f};
        t.Add<engine::Image>();
        auto& d = t.Add<game::DiamondManagerUI>();
        d.Green = sprites[0];
        d.Blue = sprites[1];
        d.Red = sprites[2];
        return t;
    }
    Rain() {
        const char* names[3] = {"diamond_green", "diamond_blue", "diamond_red"};
        for (int i = 0; i < 3; ++i) sprites[i] = assets.GetSprite(names[i]);
        engine::SceneObject& menu = *rig.scene.FindPath("Canvas/MainMenu");
        // The emitter hangs under the menu, which is how hiding the menu also stops the rain.
        emitter = &rig.scene.Create("DiamondRain", &menu);
        emitter->SetPosition({20.0f, 300.0f, 0.0f});
        green = &Template("Diamond");
        red = &Template("DiamondRed");
        auto& effect = emitter->Add<game::dropDowenEffect>();
        effect.Diamond = green;
        effect.DiamondRed = red;
    }
    // A child marked for destruction can still be in the list, so it is skipped. The order is that
    // of the children, which lets a test take the first entry as the oldest drop.
    std::vector<engine::SceneObject*> Drops() const {
        std::vector<engine::SceneObject*> out;
        for (size_t i = 0; i < emitter->ChildCount(); ++i)
            if (!emitter->Child(i)->IsDestroying()) out.push_back(emitter->Child(i));
        return out;
    }
    // Although declared last, this member is built before the constructor body runs, so the
    // sprites can be loaded there.
    engine::Assets assets{HF_SOURCE_DIR "/content"};
};

TEST(DiamondRain, ACycleDropsTenOfEachColourAcrossTheBand) {
    Rain rain;
    // The first drops come at the end of the first frame, then one pair every 0.09 s.
    rain.rig.Frame();
    ASSERT_EQ(rain.Drops().size(), 2u);
    EXPECT_EQ(rain.Drops()[0]->Name(), "Diamond(Clone)");
    EXPECT_EQ(rain.Drops()[1]->Name(), "DiamondRed(Clone)");
    int greens = 0, reds = 0;
    // Ten pairs need 9 gaps of 0.09 s, 0.81 s in all, well within the three seconds a drop lives,
    // so all twenty are present at once. The live drops are counted afresh on each pass, and the
    // limit of 60 frames ends the loop if they never reach twenty.
    for (int frame = 0; frame < 60 && greens + reds < 20; ++frame) {
        greens = reds = 0;
        for (engine::SceneObject* d : rain.Drops()) (d->Name() == "Diamond(Clone)" ? greens : reds)++;
        if (greens + reds < 20) rain.rig.Frame();
    }
    EXPECT_EQ(greens, 10);
    EXPECT_EQ(reds, 10);
    for (engine::SceneObject* d : rain.Drops()) {
        // The offset is measured from the emitter, so its own x of 20 plays no part. The band
        // holds 980 whole positions, from -490 to 489.
        const float offset = d->LocalPosition().x;
        EXPECT_GE(offset, -490.0f);
        EXPECT_LE(offset, 489.0f);
        EXPECT_EQ(offset, static_cast<float>(static_cast<int>(offset)));  // whole units
        // The rectangle on the canvas follows the transform.
        EXPECT_EQ(d->Get<engine::RectTransform>()->anchoredPosition, d->LocalPosition().xy());
    }
}

TEST(DiamondRain, ADiamondFallsTurnsAndGoesAfterThreeSeconds) {
    Rain rain;
    rain.rig.Frame();
    engine::SceneObject* drop = rain.Drops().front();
    // A Ref turns false once its object is destroyed, while the raw pointer beside it would
    // dangle. After the long run below, only this one may be used.
    engine::Ref<engine::SceneObject> watched(drop);
    const engine::Vec3 start = drop->Position();
    EXPECT_EQ(start.y, 300.0f);
    // Ten frames lower the drop by 10 units and turn it by 20 degrees: 1 unit and 2 degrees a
    // frame.
    rain.rig.Frames(10);
    ASSERT_TRUE(watched);
    EXPECT_FLOAT_EQ(drop->Position().y, start.y - 10.0f);
    EXPECT_FLOAT_EQ(drop->Position().x, start.x);
    EXPECT_FLOAT_EQ(drop->Rotation(), 20.0f);
    auto* d = drop->Get<game::DiamondManagerUI>();
    ASSERT_GE(d->ValueColor, 0);
    ASSERT_LE(d->ValueColor, 2);
    EXPECT_EQ(drop->Get<engine::Image>()->Sprite(), rain.sprites[d->ValueColor]);
    // The template leaves Manager unset, so the drop must have found the hub by itself.
    EXPECT_EQ(d->Manager.Get(), rain.rig.scene.Find("GameManager"));
    rain.rig.Frames(200);
    EXPECT_FALSE(watched);
}

TEST(DiamondRain, EveryColourComesUp) {
    Rain rain;
    bool seen[3] = {};
    for (int frame = 0; frame < 120; ++frame) {
        rain.rig.Frame();
        for (engine::SceneObject* drop : rain.Drops()) {
            auto* d = drop->Get<game::DiamondManagerUI>();
            // The range is checked before the value is used as an index into seen.
            if (d->ValueColor >= 0 && d->ValueColor <= 2) seen[d->ValueColor] = true;
        }
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

// A launch shows the home screen and hides it in the same frame; the rain
// falls whenever the screen is shown again, and drops hidden mid-fall go.
TEST(DiamondRain, ItFallsEachTimeItsScreenIsShown) {
    Rain rain;
    engine::SceneObject& menu = *rain.rig.scene.FindPath("Canvas/MainMenu");
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        rain.rig.Frames(10);
        ASSERT_GE(rain.Drops().size(), 4u);
        const engine::Ref<engine::SceneObject> early(rain.Drops().front());
        menu.SetActive(false);
        rain.rig.Frames(240);  // longer than a drop lives
        EXPECT_FALSE(early);
        EXPECT_TRUE(rain.Drops().empty());
        menu.SetActive(true);
    }
    // Shown and hidden in one frame, then shown again.
    menu.SetActive(false);
    rain.rig.Frame();
    menu.SetActive(true);
    menu.SetActive(false);
    menu.SetActive(true);
    rain.rig.Frames(3);
    // The last visit left no drops, so what is found here was made after the final showing.
    EXPECT_FALSE(rain.Drops().empty());
}

TEST(DiamondRain, DiamondsGoOnceTheSpawnerRuns) {
    // Both conditions are needed: an enabled spawner in an inactive container, or a disabled one
    // in an active container, leaves the diamonds alone.
    const struct {
        bool containerActive;
        bool spawnerEnabled;
        bool diamondsStay;
    } cases[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.containerActive) + std::to_string(c.spawnerEnabled));
        Rain rain;
        rain.rig.Frames(5);
        ASSERT_FALSE(rain.Drops().empty());
        rain.rig.spawner->SetEnabled(c.spawnerEnabled);
        rain.rig.spawners->SetActive(c.containerActive);
        engine::Ref<engine::SceneObject> first(rain.Drops().front());
        // Both switches are set before this one frame, which must be enough to remove a drop that
        // was still falling.
        rain.rig.Frame();
        EXPECT_EQ(static_cast<bool>(first), c.diamondsStay);
    }
}

}  // namespace
