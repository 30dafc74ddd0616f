// End to end: the real game, headless, levelling up once
// (tests/e2e/weapon_offer.txt): three named cards, a press on the second,
// the battle runs again and that card's weapon object is active.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/scripted_game.h"
#include "weapons/sprite_weapons.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using EndToEndWeapons = test::ScriptedGame;

// The weapon objects of the game scene by weapon number.
const char* const kWeaponObjects[] = {
    nullptr,
    "World/Arsenal/Aguel",
    "World/Arsenal/Ball",
    "World/Arsenal/BrikWall",
    "World/Arsenal/DroneContainer/DroneA",
    "World/Arsenal/DroneContainer/DroneB",
    "World/Arsenal/DroneContainer/DroneC",
    "World/Arsenal/FireGase",
    "World/Arsenal/SalsaRanshom",
    "World/Arsenal/Gun",
    "World/Arsenal/ProtecteurGreen",
    "World/Arsenal/SprineContainer/SprineA",
    "World/Arsenal/SprineContainer/SprineB",
};
// The name the catalogue gives weapon n.
std::string NameOf(int n) {
    return game::SpriteWeapons::Find(n)->nameText;
}

TEST_F(EndToEndWeapons, AFullBarOffersThreeNamedCardsAndThePressedOneSwitchesItsWeaponOn) {
    const fs::path dump = dir_ / "weapon_offer.json";
    const test::GameRun run = RunScript("weapon_offer.txt", dump);
    ASSERT_EQ(run.code, 0) << run.output;

    // The open offer: three drawn numbers, each card named after its weapon.
    const fs::path offer = fs::path(dump.string() + ".offer");
    const json fields = FieldsIn(offer, "WeaponOffer", "ManagerWeapons");
    ASSERT_FALSE(fields.is_null());
    EXPECT_EQ(fields["ActivateWeapon"], false);
    const int numbers[] = {fields["PauseFirst"].get<int>(), fields["PauseSecond"].get<int>(),
                           fields["PauseThrees"].get<int>()};
    for (int card = 0; card < 3; ++card) {
        const int n = numbers[card];
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 12);
        const std::string path = "Canvas/WeaponOffer/Card" + std::to_string(card + 1);
        EXPECT_EQ(FieldsIn(offer, path + "/Name", "Text")["text"], NameOf(n)) << path;
        EXPECT_FALSE(FieldsIn(offer, path + "/Description", "RichText")["text"].get<std::string>().empty())
            << path;
        EXPECT_NE(FieldsIn(offer, path + "/IconSlot/Icon", "Image")["sprite"], "sprite:icon_bolt") << path;
    }
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(ObjectIn(offer, kWeaponObjects[n])["active"], false) << n;

    // After the press on card 2: the offer is gone, the battle runs, the weapon is on.
    EXPECT_EQ(ObjectIn(dump, "Canvas/WeaponOffer")["active"], false);
    EXPECT_EQ(FieldsIn(dump, "Controller", "BooleanManager")["GameStart"], true);
    EXPECT_EQ(FieldsIn(dump, "GameManager", "GameManager")["CheckFinish"], true);
    EXPECT_EQ(FieldsIn(dump, "GameManager", "GameManager")["startmove"], false);
    const int chosen = numbers[1];
    const json weapon = ObjectIn(dump, kWeaponObjects[chosen]);
    ASSERT_FALSE(weapon.is_null());
    EXPECT_EQ(weapon["activeInHierarchy"], true) << kWeaponObjects[chosen];
    for (int n = 1; n <= 12; ++n)
        if (n != chosen) {
            EXPECT_EQ(ObjectIn(dump, kWeaponObjects[n])["activeInHierarchy"], false) << n;
        }
}

// What each weapon's killing blow is called in the kill ledger (its clones
// count under the template's name).
const std::vector<std::vector<std::string>> kKillers = {
    {},
    {"Needle"},
    {"Football"},
    {"WallBrick"},
    {"RocketBlast"},
    {"RocketBlastElectric"},
    {"RocketBlastMagic"},
    {"GaseFlame"},
    {"FireCupFlame"},
    {"GunBullet0", "GunBullet1", "GunBullet2", "GunBullet3", "GunBullet4", "GunBullet5"},
    {"ProtectorRing"},
    {"SprineA"},
    {"SprineB"},
};

TEST_F(EndToEndWeapons, TakingEveryOfferArmsAllTwelveWeaponsAndEachOneKills) {
    const fs::path dump = dir_ / "all_weapons.json";
    // Whether a weapon gets its chance rests on the seed's timing: the needle
    // and the spawners both repeat every 11 s, and a needle sent out onto an
    // empty map is gone at once. This seed leaves every weapon a few kills
    // (with seed 11 every needle came out just before a burst, onto an empty map).
    const test::GameRun run = RunScript("all_weapons.txt", dump, "a", "", 8);
    ASSERT_EQ(run.code, 0) << run.output;

    const fs::path armed = fs::path(dump.string() + ".armed");
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(ObjectIn(armed, kWeaponObjects[n])["activeInHierarchy"], true) << NameOf(n);

    // The weapon display shows all twelve, in the order they came.
    const json bar = ObjectIn(armed, "Canvas/GamePlay/WeaponBar");
    ASSERT_FALSE(bar.is_null());
    std::string shown;
    for (const auto& c : bar["components"])
        if (c["type"] == "ArsenalDisplay") shown = c["state"]["shown"];
    EXPECT_EQ(std::count(shown.begin(), shown.end(), ' '), 11) << shown;
    EXPECT_EQ(ObjectIn(armed, "Canvas/GamePlay/WeaponBar/Slot12/Icon")["activeInHierarchy"], true);

    const json ledger = ObjectIn(dump, "GameManager");
    ASSERT_FALSE(ledger.is_null());
    json kills;
    for (const auto& c : ledger["components"])
        if (c["type"] == "KillLedger") kills = c.value("state", json::object());
    for (int n = 1; n <= 12; ++n) {
        int count = 0;
        for (const std::string& killer : kKillers[n]) count += kills.value(killer, 0);
        EXPECT_GE(count, 1) << NameOf(n) << " never killed; the ledger: " << kills.dump();
    }
    EXPECT_GE(kills.value("Bolt", 0), 1) << "the soldier's own bolt";
    EXPECT_EQ(FieldsIn(dump, "Controller", "BooleanManager")["GameStart"], true) << "he survived the battle";
}

}  // namespace
