// The weapon catalogue (names, descriptions, icons, switching weapons on one
// by one and off all together) and the three-card weapon offer, on the small
// battle scene of the battle fixture with a catalogue, weapon objects and
// three cards bound to the hub's card handlers.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "game_types.h"
#include "platform/render/assets.h"
#include "platform/ui/ui_button.h"
#include "support/battle_fixture.h"
#include "weapons/check_weapons.h"

namespace {

using game::SpriteWeapons;
using ObjectField = SpriteWeapons::ObjectRef SpriteWeapons::*;

// What each weapon switches on, in order (containers first), and the icon
// its scene sets: the catalogue's table supplies the rest.
struct WeaponRow {
    // Counts from 1. Row() finds a weapon at index number - 1, so the rows must stay in ascending
    // order without gaps.
    int number;
    // The weapon's own object must come last: the tests take back() as the one object that no
    // other weapon shares, while the containers before it may be on because of another drone or
    // spinner.
    std::vector<ObjectField> switchedOn;
    // Serves both as the key given to GetSprite in SetUp and as the Name() expected of the sprite
    // that comes back.
    const char* icon;
};

// Written out by hand rather than derived from SpriteWeapons::Table(), so that the tests compare
// the catalogue with an independent list. The rows are built once, on the first call, and the
// returned reference stays valid for the whole run.
const std::vector<WeaponRow>& WeaponTable() {
    using S = SpriteWeapons;
    static const std::vector<WeaponRow> rows = {
        {1, {&S::Aguel}, "icon_aguel"},
        {2, {&S::Ball}, "icon_ball"},
        {3, {&S::BrikWall}, "icon_brick_wall"},
        {4, {&S::DroneContainer, &S::DroneObjectsContainer, &S::DroneObjectA, &S::DroneA}, "icon_drone_a"},
        {5, {&S::DroneContainer, &S::DroneObjectsContainer, &S::DroneObjectB, &S::DroneB}, "icon_drone_b"},
        {6, {&S::DroneContainer, &S::DroneObjectsContainer, &S::DroneObjectC, &S::DroneC}, "icon_drone_c"},
        {7, {&S::FireGase}, "icon_fire_gase"},
        {8, {&S::SalsaRanshom}, "icon_fire_cup"},
        {9, {&S::Gun}, "icon_gun"},
        {10, {&S::ProtecteurGreen}, "icon_protector"},
        {11, {&S::SprineContainer, &S::SprineA}, "icon_spinner_a"},
        {12, {&S::SprineContainer, &S::SprineB}, "icon_spinner_b"},
    };
    return rows;
}

// Throws on an unknown number instead of handing back null, so callers can use the reference
// without a check. GoogleTest reports the exception as a failure of the running test.
const SpriteWeapons::Weapon& Entry(int number) {
    const SpriteWeapons::Weapon* w = SpriteWeapons::Find(number);
    if (!w) throw std::out_of_range("no weapon " + std::to_string(number));
    return *w;
}

// The eighteen objects that DesactivateAll switches off, in its order.
const std::vector<std::pair<const char*, ObjectField>>& AllObjects() {
    // Each name does double duty: SetUp creates the scene object under it, and ActiveObjects() and
    // NamesOf() use it as their set key. An object left out here would stay unbound in the rig and
    // go unnoticed by every comparison of those sets.
    static const std::vector<std::pair<const char*, ObjectField>> all = {
        {"ProtecteurGreen", &SpriteWeapons::ProtecteurGreen},
        {"DroneA", &SpriteWeapons::DroneA},
        {"DroneB", &SpriteWeapons::DroneB},
        {"DroneC", &SpriteWeapons::DroneC},
        {"BrikWall", &SpriteWeapons::BrikWall},
        {"Gun", &SpriteWeapons::Gun},
        {"SprineA", &SpriteWeapons::SprineA},
        {"SprineB", &SpriteWeapons::SprineB},
        {"Ball", &SpriteWeapons::Ball},
        {"SalsaRanshom", &SpriteWeapons::SalsaRanshom},
        {"FireGase", &SpriteWeapons::FireGase},
        {"Aguel", &SpriteWeapons::Aguel},
        {"DroneObjectA", &SpriteWeapons::DroneObjectA},
        {"DroneObjectB", &SpriteWeapons::DroneObjectB},
        {"DroneObjectC", &SpriteWeapons::DroneObjectC},
        {"DroneContainer", &SpriteWeapons::DroneContainer},
        {"DroneObjectsContainer", &SpriteWeapons::DroneObjectsContainer},
        {"SprineContainer", &SpriteWeapons::SprineContainer},
    };
    return all;
}

// at() checks the range: number 13 gives index 12, past the twelve rows, and 0 wraps round to a
// huge size_t, so both throw instead of reading outside the table.
const WeaponRow& Row(int number) {
    return WeaponTable().at(static_cast<size_t>(number - 1));
}

// Non-owning pointers to one card's scene object and its parts, gathered so that tests can address
// a card by index instead of through the offer's separately named fields.
struct Card {
    engine::SceneObject* object{};
    engine::Button* button{};
    engine::Text* name{};
    engine::Image* icon{};
    engine::RichText* description{};
};

// Extends the battle fixture with everything the offer needs. GoogleTest builds a fresh instance
// for each test, so weapons switched on and cards filled in one test don't reach the next. The
// three aliases below only give the tests separate suite names.
class WeaponsRig : public test::BattleFixture {
protected:
    // The base fixture goes first because catalogue, offer, hub and offerScreen are used straight
    // after it. This override runs no frame of its own, so the stale texts written here are still
    // in place when a test begins.
    void SetUp() override {
        game::RegisterGameTypes();
        test::BattleFixture::SetUp();
        engine::SceneObject& arsenal = Obj("Arsenal");
        // Every object starts switched off, which lets tests compare ActiveObjects() with an exact
        // set without first calling DesactivateAll. All of them hang directly under Arsenal, so a
        // drone is not a child of its container in this rig.
        for (const auto& [name, field] : AllObjects()) catalogue->*field = &Obj(name, &arsenal, false);
        for (const WeaponRow& w : WeaponTable()) {
            const SpriteWeapons::Weapon& entry = Entry(w.number);
            // entry.icon is a pointer to member: the table says which field of the catalogue holds
            // the icon, and the sprite is stored in that field of this instance.
            catalogue->*entry.icon = assets.GetSprite(w.icon);
            // What a scene might have stored: overwritten on the first frame.
            catalogue->*entry.name = "stale name";
            catalogue->*entry.description = "stale description";
        }
        const char* handlers[3] = {"FirstCont", "SecondCont", "ThirdCont"};
        for (int k = 0; k < 3; ++k) {
            Card& c = cards[k];
            c.object = &Obj("Card" + std::to_string(k + 1), offerScreen);
            c.object->Add<engine::Image>();
            c.button = &c.object->Add<engine::Button>();
            // This is the handler stored with the scene, named by its method on the hub. It is
            // separate from the listener that the offer adds for the drawn weapon, and it still
            // runs after ClearButton has removed the latter.
            c.button->onClick.bound.push_back({hub, handlers[k], ""});
            c.name = &With<engine::Text>("Name", c.object);
            c.icon = &With<engine::Image>("Icon", c.object);
            c.description = &With<engine::RichText>("Description", c.object);
        }
        // The offer reaches the catalogue, the hub and the card parts only through these fields.
        // The One, Two and Three fields must follow the order of cards[], or Number(k) and
        // cards[k] would speak of different cards.
        offer->WeaponsManager = catalogue;
        offer->FillingScore = hub;
        offer->FirstBtn = cards[0].object;
        offer->SecondBtn = cards[1].object;
        offer->ThirdBtn = cards[2].object;
        offer->NameOne = cards[0].name;
        offer->NameTwo = cards[1].name;
        offer->NameThree = cards[2].name;
        offer->IconOne = cards[0].icon;
        offer->IconTwo = cards[1].icon;
        offer->IconThree = cards[2].icon;
        offer->DescriptionOne = cards[0].description;
        offer->DescriptionTwo = cards[1].description;
        offer->DescriptionThree = cards[2].description;
    }

    engine::SceneObject& Object(ObjectField field) { return *(catalogue->*field); }
    // Runs weapon `number`'s activation, as a pressed card would.
    void Activate(int number) {
        // The parentheses around the member access are required: a call binds tighter than .*, so
        // without them the compiler would try to call the member pointer itself.
        SpriteWeapons& weapons = *catalogue;
        (weapons.*Entry(number).activate)();
    }
    // The objects of the catalogue that are switched on now.
    std::set<std::string> ActiveObjects() {
        // Looks at each object's own switch and not at its parents, so an object left on beneath a
        // switched-off parent would still be listed.
        std::set<std::string> on;
        for (const auto& [name, field] : AllObjects())
            if (Object(field).ActiveSelf()) on.insert(name);
        return on;
    }
    // Turns member pointers into names by searching AllObjects(), since pointers to members can be
    // compared for equality but have no ordering for a std::set and print poorly in a failure
    // message.
    static std::set<std::string> NamesOf(const std::vector<ObjectField>& fields) {
        std::set<std::string> names;
        for (ObjectField f : fields)
            for (const auto& [name, field] : AllObjects())
                if (field == f) names.insert(name);
        return names;
    }
    // Stricter than ActiveObjects(): every object of the row must be on together with all its
    // parents. Because the rig's containers are not parents of the drones, they are checked only
    // through being listed in the row.
    bool IsOn(int number) {
        for (ObjectField f : Row(number).switchedOn)
            if (!Object(f).ActiveInHierarchy()) return false;
        return true;
    }
    // Maps card index 0 to 2 to the field in which the offer keeps the weapon number drawn for
    // that card.
    int Number(int card) const {
        return card == 0 ? offer->PauseFirst : card == 1 ? offer->PauseSecond : offer->PauseThrees;
    }
    // The bar fills; the hub opens the offer and the cards are filled.
    void LevelUp() {
        // 50 fills the bar exactly, as 49 reads 0.98. One frame is enough to open the offer and
        // fill the cards; the second is slack.
        hub->ValureLevel = 50.0f;
        Frames(2);
    }
    // A finger on card k (0..2), then the half second until the bar is live again.
    void Press(int card) {
        // The click does its work at once; the 0.6 seconds afterwards outlast the half second, so
        // a LevelUp() that follows finds a bar that responds.
        cards[card].button->Click();
        Seconds(0.6);
    }
    // The range is asserted first because Entry() would throw on a number outside 1 to 12. A
    // failed ASSERT leaves only this helper, so the calling test goes on with its next line. The
    // texts are compared with both the table and the catalogue's fields, which catches a card
    // filled from stale scene values.
    void ExpectCardShows(int card) {
        const int n = Number(card);
        ASSERT_GE(n, 1) << "card " << card + 1;
        ASSERT_LE(n, 12) << "card " << card + 1;
        const SpriteWeapons::Weapon& w = Entry(n);
        EXPECT_EQ(cards[card].name->GetText(), w.nameText) << "card " << card + 1;
        EXPECT_EQ(cards[card].name->GetText(), catalogue->*w.name) << "card " << card + 1;
        EXPECT_EQ(cards[card].description->GetText(), w.descriptionText) << "card " << card + 1;
        EXPECT_EQ(cards[card].icon->Sprite(), catalogue->*w.icon) << "card " << card + 1;
    }

    // HF_SOURCE_DIR has to be a string literal supplied by the build, as it is joined to
    // "/content" at compile time.
    engine::Assets assets{HF_SOURCE_DIR "/content"};
    Card cards[3];
};

using WeaponCatalogue = WeaponsRig;
using WeaponIcons = WeaponsRig;
using WeaponOffer = WeaponsRig;

TEST_F(WeaponCatalogue, TheFirstFrameWritesTheTwelveNamesAndDescriptionsOverTheScenesValues) {
    Frames(1);
    // Asserted before the loop, which indexes Table() by the hand-written rows and would read past
    // its end if the table were shorter.
    ASSERT_EQ(SpriteWeapons::Table().size(), WeaponTable().size());
    for (const WeaponRow& w : WeaponTable()) {
        const SpriteWeapons::Weapon& entry = Entry(w.number);
        // Compares addresses, not contents: Find must return the element inside Table() itself,
        // with weapon n at index n - 1.
        EXPECT_EQ(&entry, &SpriteWeapons::Table()[static_cast<size_t>(w.number - 1)]) << w.number;
        EXPECT_EQ(catalogue->*entry.name, entry.nameText) << w.number;
        EXPECT_EQ(catalogue->*entry.description, entry.descriptionText) << w.number;
        EXPECT_FALSE(std::string(entry.nameText).empty()) << w.number;
        EXPECT_FALSE(std::string(entry.descriptionText).empty()) << w.number;
        // An assertion rather than an expectation, because the next lines dereference the sprite.
        ASSERT_NE((catalogue->*entry.icon).Get(), nullptr) << w.number;
        EXPECT_EQ((catalogue->*entry.icon)->Name(), w.icon) << w.number;
        EXPECT_FALSE((catalogue->*entry.icon)->IsPlaceholder()) << w.icon;
        // The weapon's own object is the last one its activation switches on.
        EXPECT_EQ(entry.object, w.switchedOn.back()) << w.number;
    }
}

TEST_F(WeaponCatalogue, NumbersOutsideOneToTwelveNameNoWeapon) {
    // 0 and 13 are the nearest numbers on either side of the valid range; -1 and 1000 would expose
    // a lookup that indexes without checking.
    for (int number : {-1, 0, 13, 1000}) EXPECT_EQ(SpriteWeapons::Find(number), nullptr) << number;
}

// Leading blanks are part of the game's texts: some have one, some none.
TEST_F(WeaponCatalogue, TextsKeepTheirLeadingBlanks) {
    struct Case {
        int number;
        const char* name;
        const char* description;
    };
    // The texts must match character for character, spelling included. Weapon 3 has the blank on
    // its name only and weapon 12 on its description only, so trimming or padding either field
    // would show.
    const Case cases[] = {
        {1, "Aguel", " Aguel Like Firebale But wuth Arrow Shoting On Head with HeadShoot"},
        {3, " Briking Wall", "This Kill Enemys By Breking Them Fulledly"},
        {12, "Protecteur H1B", " Make Enemys Move Down By Touching Them With H1B"},
    };
    Frames(1);
    for (const Case& c : cases) {
        EXPECT_EQ(catalogue->*Entry(c.number).name, c.name) << c.number;
        EXPECT_EQ(catalogue->*Entry(c.number).description, c.description) << c.number;
    }
}

TEST_F(WeaponCatalogue, EachActivationSwitchesOnExactlyItsObjectsAndTwiceIsLikeOnce) {
    Frames(1);
    for (const WeaponRow& w : WeaponTable()) {
        // Starting every row from nothing makes the exact comparison meaningful: objects left on
        // by the previous weapon would otherwise appear in the set.
        catalogue->DesactivateAll();
        Activate(w.number);
        EXPECT_EQ(ActiveObjects(), NamesOf(w.switchedOn)) << w.number;
        EXPECT_TRUE(IsOn(w.number)) << w.number;
        // A second activation must leave the set unchanged, which rules out an activation that
        // toggles its objects.
        Activate(w.number);
        EXPECT_EQ(ActiveObjects(), NamesOf(w.switchedOn)) << w.number;
    }
}

TEST_F(WeaponCatalogue, DronesAndSpinnersShareTheirContainers) {
    Frames(1);
    catalogue->OnDroneA();
    catalogue->OnDroneC();
    // Each drone switches on four objects, but two of them are the shared containers, so the union
    // holds 4 + 4 - 2 = 6 names.
    EXPECT_EQ(ActiveObjects(), (std::set<std::string>{"DroneContainer", "DroneObjectsContainer",
                                                      "DroneObjectA", "DroneA", "DroneObjectC", "DroneC"}));
    catalogue->DesactivateAll();
    catalogue->OnSprineB();
    EXPECT_EQ(ActiveObjects(), (std::set<std::string>{"SprineContainer", "SprineB"}));
    EXPECT_FALSE(Object(&SpriteWeapons::SprineA).ActiveSelf());
}

TEST_F(WeaponCatalogue, WeaponsAddUpOneByOneAndGoOffAllTogether) {
    Frames(1);
    // Grows with each weapon. Shared containers are inserted more than once but counted once, and
    // after the twelfth row the set holds all eighteen names of AllObjects().
    std::set<std::string> expected;
    for (const WeaponRow& w : WeaponTable()) {
        Activate(w.number);
        for (const std::string& name : NamesOf(w.switchedOn)) expected.insert(name);
        EXPECT_EQ(ActiveObjects(), expected) << w.number;
    }
    catalogue->DesactivateAll();
    EXPECT_TRUE(ActiveObjects().empty());

    // Objects that were never switched on stay off too; so do objects a scene left on.
    catalogue->OnGun();
    // Switched on directly, without OnDroneB and without its containers, so DesactivateAll cannot
    // rely on which weapons were activated through the catalogue.
    Object(&SpriteWeapons::DroneObjectB).SetActive(true);
    catalogue->DesactivateAll();
    EXPECT_TRUE(ActiveObjects().empty());
}

TEST_F(WeaponCatalogue, LeavingTheBattleSwitchesEveryWeaponOff) {
    StartBattle();
    catalogue->OnDroneB();
    catalogue->OnBall();
    // No frame runs between this call and the check, so the weapons must already be off when
    // BackBtn returns.
    flow->BackBtn();
    EXPECT_TRUE(ActiveObjects().empty());
}

TEST_F(WeaponOffer, TheCardsAreFilledInTheFirstFrameTheBarReadsExactlyFull) {
    StartBattle();
    // ActivateWeapon is the offer's armed flag: true while it waits for a full bar, false once the
    // cards have been filled.
    EXPECT_TRUE(offer->ActivateWeapon);
    hub->ValureLevel = 49.0f;  // 0.98 of the bar
    Frames(3);
    EXPECT_FLOAT_EQ(levelBar->FillAmount(), 0.98f);
    EXPECT_TRUE(offer->ActivateWeapon);
    for (const Card& c : cards) EXPECT_EQ(c.name->GetText(), "");

    hub->ValureLevel = 50.0f;
    Frames(1);
    EXPECT_TRUE(offerScreen->ActiveSelf());
    EXPECT_FALSE(offer->ActivateWeapon);
    for (int k = 0; k < 3; ++k) ExpectCardShows(k);
}

TEST_F(WeaponOffer, ABarThatStaysFullFillsTheCardsOnlyOnce) {
    StartBattle();
    LevelUp();
    const int numbers[3] = {Number(0), Number(1), Number(2)};
    // The marker reveals a refill even if the new draw happened to give the same three numbers,
    // which comparing the numbers alone would miss.
    for (Card& c : cards) c.name->SetText("kept");
    Frames(120);  // the bar stays full while the offer is open
    EXPECT_EQ(levelBar->FillAmount(), 1.0f);
    EXPECT_FALSE(offer->ActivateWeapon);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Number(k), numbers[k]);
        EXPECT_EQ(cards[k].name->GetText(), "kept");
    }
}

TEST_F(WeaponOffer, ThePressedCardSwitchesItsWeaponOnAndTheBattleResumesAtEveryLevelUp) {
    StartBattle();
    engine::SceneObject& enemy = SpawnEnemy();
    // Collects the weapons picked so far. Nothing is switched off between level-ups here, so a
    // weapon chosen earlier is rightly still on when it turns up again on an unpressed card.
    std::set<int> chosen;
    for (int card = 0; card < 3; ++card) {
        LevelUp();
        ASSERT_TRUE(offerScreen->ActiveSelf()) << "level-up " << card + 1;
        EXPECT_TRUE(hub->startmove);
        for (int k = 0; k < 3; ++k) ExpectCardShows(k);
        // Copied before the press, so the checks below speak of the offer that was pressed,
        // whatever happens to the offer's fields afterwards.
        const int offered[3] = {Number(0), Number(1), Number(2)};

        Press(card);
        chosen.insert(offered[card]);
        EXPECT_FALSE(offerScreen->ActiveSelf());
        EXPECT_TRUE(clock->timerIsRunning);
        EXPECT_TRUE(playerManager->Enabled());
        EXPECT_TRUE(playerBody->Simulated());
        EXPECT_FALSE(hub->startmove);
        EXPECT_TRUE(enemy.Get<game::EnemyManager>()->Enabled());
        EXPECT_TRUE(hub->CheckFinish);
        EXPECT_LT(levelBar->FillAmount(), 1.0f);
        EXPECT_TRUE(IsOn(offered[card])) << "weapon " << offered[card];
        // The weapons of the other cards stay off (unless chosen earlier or shared).
        for (int k = 0; k < 3; ++k)
            if (!chosen.contains(offered[k])) {
                // Only the weapon's own object is tested. If drone A was chosen and drone B was
                // merely offered, both containers are on, yet the object DroneB must be off.
                EXPECT_FALSE(Object(Row(offered[k]).switchedOn.back()).ActiveSelf())
                    << "weapon " << offered[k];
            }
    }
    // One step for each of the three presses.
    EXPECT_EQ(hub->CurrentReload, 3);
    // Everything chosen is on: weapons add up over a battle.
    for (int n : chosen) EXPECT_TRUE(IsOn(n)) << n;
}

// The draws are random, so the test plays rounds until it has seen every number on every card and
// at least one pair of equal cards. With even draws a given number would be missing from a card
// after 400 rounds with a chance of (11/12)^400, below one in 10^15, so the limit serves to end a
// run that can't succeed.
TEST_F(WeaponOffer, EveryWeaponNumberComesUpOnEveryCardAndSwitchesOnItsWeapon) {
    StartBattle();
    std::set<int> seen[3];
    bool duplicatePressed = false;
    for (int round = 0; round < 400; ++round) {
        LevelUp();
        const int offered[3] = {Number(0), Number(1), Number(2)};
        for (int k = 0; k < 3; ++k) {
            ExpectCardShows(k);
            seen[k].insert(offered[k]);
        }
        const int card = round % 3;
        // Two cards with the same weapon: pressing either switches it on, the third's stays off.
        int pressed = card;
        int other = -1;
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b)
                if (offered[a] == offered[b] && offered[3 - a - b] != offered[a]) {
                    // Presses the later card of the pair in place of the one whose turn it was.
                    pressed = b;
                    other = 3 - a - b;
                }
        Press(pressed);
        EXPECT_TRUE(IsOn(offered[pressed])) << "weapon " << offered[pressed];
        if (other >= 0) {
            EXPECT_FALSE(Object(Row(offered[other]).switchedOn.back()).ActiveSelf())
                << "weapon " << offered[other];
            duplicatePressed = true;
        }
        // Without this, a weapon from an earlier round could still be on and break the check that
        // the third card's weapon is off.
        catalogue->DesactivateAll();
        if (duplicatePressed && seen[0].size() == 12 && seen[1].size() == 12 && seen[2].size() == 12) break;
    }
    // Draws are 1 to 12 inclusive, independent on each card: repeats across cards happen.
    EXPECT_TRUE(duplicatePressed);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(seen[k], (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})) << k;
}

TEST_F(WeaponOffer, OneSecondAfterClearButtonACardPressRunsOnlyItsSceneHandlers) {
    StartBattle();
    LevelUp();
    offer->ClearButton();
    // Just longer than the one-second delay after which ClearButton's removal takes effect. The
    // offer stays open meanwhile, as no card has been pressed.
    Seconds(1.1);
    cards[0].button->Click();
    Frames(1);
    EXPECT_FALSE(offerScreen->ActiveSelf());  // the hub's handler still runs
    EXPECT_TRUE(ActiveObjects().empty());
}

TEST_F(WeaponOffer, AnOfferFilledWithinTheCleanupSecondKeepsItsListeners) {
    StartBattle();
    LevelUp();
    Press(0);  // the bar is live again after half a second
    offer->ClearButton();
    LevelUp();     // full again before the cleanup's second is over
    Seconds(0.6);  // the cleanup has run
    // Removes the weapon that the first press switched on. If card 2 had drawn the same number,
    // the final check would otherwise pass without its listener running.
    catalogue->DesactivateAll();
    const int n = Number(1);
    Press(1);
    EXPECT_TRUE(IsOn(n)) << n;
}

TEST_F(WeaponOffer, AnUncleanedEarlierOfferDoesNotRideAlongWithTheNextOne) {
    StartBattle();
    // Level up until two offers in a row show different weapons on card 1.
    for (int round = 0; round < 50; ++round) {
        LevelUp();
        const int first = Number(0);
        Press(1);  // another card: card 1's listener of this offer is left behind
        catalogue->DesactivateAll();
        LevelUp();
        const int second = Number(0);
        // With equal numbers a leftover listener would switch on the same weapon as the new one
        // and could not be noticed. Pressing card 1 closes this offer so that the next try can
        // open a fresh one.
        if (first == second) {
            Press(0);
            catalogue->DesactivateAll();
            continue;
        }
        Press(0);
        EXPECT_TRUE(IsOn(second)) << second;
        // If the earlier offer's listener were still attached, the same click would have switched
        // this weapon on as well.
        EXPECT_FALSE(Object(Row(first).switchedOn.back()).ActiveSelf()) << first;
        return;
    }
    FAIL() << "card 1 never showed two different weapons in a row";
}

TEST_F(WeaponOffer, WithoutABoundBarTheOfferStaysArmed) {
    // Cut only on the offer's side: the hub still receives its full value below, but the offer has
    // no bar to read, so it neither fills the cards nor disarms.
    offer->FillingScore = nullptr;
    StartBattle();
    hub->ValureLevel = 50.0f;
    Frames(2);
    EXPECT_TRUE(offer->ActivateWeapon);
    for (const Card& c : cards) EXPECT_EQ(c.name->GetText(), "");
}

// A button showing a weapon icon copies it into one shared image.
TEST_F(WeaponIcons, CheckWeaponsCopiesThePressedButtonsIconIntoTheSharedImage) {
    engine::Image& shared = With<engine::Image>("IconPlayer");
    const char* icons[2] = {"icon_gun", "icon_ball"};
    engine::Button* buttons[3]{};
    for (int i = 0; i < 3; ++i) {
        engine::SceneObject& b = Obj("WeaponButton" + std::to_string(i));
        buttons[i] = &b.Add<engine::Button>();
        b.Add<game::CheckWeapons>().IconPlayer = &shared;
        // The third button has no "Icon" child.
        if (i < 2) With<engine::Image>("Icon", &b).SetSprite(assets.GetSprite(icons[i]));
    }
    Frames(1);
    buttons[0]->Click();
    // Clicking twice must give the same result as clicking once.
    buttons[0]->Click();
    EXPECT_EQ(shared.Sprite(), assets.GetSprite("icon_gun"));
    buttons[1]->Click();
    EXPECT_EQ(shared.Sprite(), assets.GetSprite("icon_ball"));
    buttons[2]->Click();
    // Without an icon to copy, the click leaves the shared image as it was, here still showing the
    // second button's sprite, instead of blanking it.
    EXPECT_EQ(shared.Sprite(), assets.GetSprite("icon_ball"));
}

}  // namespace
