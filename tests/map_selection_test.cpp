// The map screen follows the carousel: title, description, icons and header
// once per change of map; the choose button binds the shown map's level
// template; ButtonsActive shows only on the chosen map. The level buttons
// start battles and mark levels done, unlocking the next.
#include <gtest/gtest.h>

#include <string>

#include "game_types.h"
#include "maps/map_texts.h"
#include "support/maps_rig.h"

namespace {

using test::MapsRig;

// Each test makes its own MapsRig, steps it by frames or by simulated seconds, and compares public
// fields with what a player should see. The first tests drive the carousel with ShowMap and read
// the screen, the choose button and the ButtonsActive object. The later ones call the level
// handlers of ProcessManagerment and read the flags, markers and buttons of the FirsProcess
// panels. Map indices count from 0 while titles and level numbers count from 1, so map 3 is titled
// "4.desert boombs". The display is read after a frame has run, because a change of Number alone
// has not reached it yet.
class MapSelection : public ::testing::Test {
protected:
    void SetUp() override { game::RegisterGameTypes(); }

    // Puts the carousel on `map` the way a tap on its indicator does.
    static void ShowMap(MapsRig& rig, int map) {
        rig.dots[static_cast<size_t>(map)]->Get<engine::Button>()->Click();
        rig.Frame();
    }
};

TEST_F(MapSelection, TheFirstFrameShowsMapOne) {
    MapsRig rig;
    rig.Frame();
    EXPECT_EQ(rig.screen->Title->GetText(), "1.wild Streets");
    EXPECT_EQ(rig.screen->Description->GetText(),
              "The City is in chaos with the zombie horde\r\nroaming the streets.");
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The colours are compared with the screen's own Normal and Black fields, so a new palette
        // does not break the test, but a swapped or missing tint does.
        EXPECT_EQ(rig.icons[i]->Color(), i == 0 ? rig.screen->Normal : rig.screen->Black);
        const float s = i == 0 ? 1.0f : 0.75f;
        EXPECT_EQ(rig.icons[i]->Owner().LocalScale(), (engine::Vec3{s, s, 1.0f}));
    }
    EXPECT_EQ(rig.screen->Header->CurrentState(), "Header");
    EXPECT_TRUE(rig.screen->Lev1);
    // AddedCount covers listeners added from code and leaves out those in onClick.bound, so the
    // first frame has to add exactly one.
    EXPECT_EQ(rig.choose->onClick.AddedCount(), 1u);
    rig.choose->Click();
    EXPECT_EQ(rig.levels->Level1.Get(), rig.templates[0]);
}

TEST_F(MapSelection, EveryMapHasItsTitleDescriptionAndIcon) {
    const char* descriptions[6] = {
        "The City is in chaos with the zombie horde\r\nroaming the streets.",
        "The jungl is in chaos with the monsters thats kill peopples.",
        "You have to help soliders from attacking Zombies and monsters in Base.",
        "The desert Base its going on to Attack by Enemys.",
        "The Street its fulled With Z and M thats kill peopple Your Mission its to protect them.",
        "Help the Container soliders to finish killing Zombies and FlowwersMonsters.",
    };
    const char* titles[6] = {"1.wild Streets",  "2.Jungle War",    "3.wild Road",
                             "4.desert boombs", "5.Enemy Streets", "6.container  Soliders"};
    MapsRig rig;
    rig.Frame();
    // The order starts away from the map shown at first and jumps both ways, so each step is a
    // real change and an icon left lit from a distant map is caught.
    for (int map : {3, 0, 5, 1, 4, 2}) {
        SCOPED_TRACE(map);
        ShowMap(rig, map);
        // Number is a float, and the exact comparison means it holds the whole index after one
        // frame, with no value in between.
        EXPECT_EQ(rig.carousel->Number, static_cast<float>(map));
        EXPECT_EQ(rig.screen->Title->GetText(), titles[map]);
        EXPECT_EQ(rig.screen->Description->GetText(), descriptions[map]);
        for (int j = 0; j < 6; ++j) {
            const bool me = j == map;
            EXPECT_EQ(rig.icons[static_cast<size_t>(j)]->Color(), me ? rig.screen->Normal : rig.screen->Black)
                << j;
            EXPECT_EQ(rig.icons[static_cast<size_t>(j)]->Owner().LocalScale().x, me ? 1.0f : 0.75f) << j;
        }
        // The flags are copied after the change, and the loop wants one true flag at the index of
        // the map; a flag left over from the map before fails here.
        const bool flags[6] = {rig.screen->Lev1, rig.screen->Lev2, rig.screen->Lev3,
                               rig.screen->Lev4, rig.screen->Lev5, rig.screen->Lev6};
        for (int j = 0; j < 6; ++j) EXPECT_EQ(flags[j], j == map) << j;
    }
}

TEST_F(MapSelection, TheDisplayIsAppliedOncePerChange) {
    MapsRig rig;
    rig.Frame();
    ShowMap(rig, 1);
    // Something else writes the title: staying on map 2 does not write it back.
    rig.screen->Title->SetText("kept");
    // The planted title has to outlast many frames, so a screen that writes its texts each frame
    // fails.
    rig.Frames(30);
    EXPECT_EQ(rig.screen->Title->GetText(), "kept");
    ShowMap(rig, 2);
    EXPECT_EQ(rig.screen->Title->GetText(), "3.wild Road");
    // Map 2 was shown before and still has to write its title again: the display is applied once
    // per change, not once per map.
    ShowMap(rig, 1);
    EXPECT_EQ(rig.screen->Title->GetText(), "2.Jungle War");
}

TEST_F(MapSelection, ANumberThatIsNoWholeMapIndexChangesNothing) {
    MapsRig rig;
    rig.Frame();
    ShowMap(rig, 2);
    // With the listeners gone, a screen that reacts to a bad number shows itself by raising the
    // count from 0 to 1.
    rig.choose->RemoveAllListeners();
    rig.screen->Title->SetText("untouched");
    // Map 3 is on show but was not chosen, so ButtonsActive would be off. Forcing it on gives a
    // state that a refresh of the display would undo.
    rig.chosen->SetActive(true);
    rig.carousel->SetEnabled(false);  // nothing but the test writes Number now
    // 2.5 lies between two maps, -1 and 6 are the first whole numbers outside 0 to 5, and 0.0001
    // is nearly map 0. Cutting off the fraction would turn 2.5 into 2 and 0.0001 into 0, so both
    // guard against a plain cast to int.
    for (float n : {2.5f, -1.0f, 6.0f, 0.0001f}) {
        rig.carousel->Number = n;
        rig.Frame();
        EXPECT_EQ(rig.screen->Title->GetText(), "untouched") << n;
        EXPECT_EQ(rig.choose->onClick.AddedCount(), 0u) << n;
        EXPECT_TRUE(rig.chosen->ActiveSelf()) << n;
    }
}

TEST_F(MapSelection, ChooseBindsTheShownMapsTemplateIconAndTitle) {
    for (int map = 0; map < 6; ++map) {
        SCOPED_TRACE(map);
        // A new rig for each map keeps the template, icon and title of an earlier choice from
        // passing for this one.
        MapsRig rig;
        rig.Frame();
        ShowMap(rig, map);
        rig.choose->Click();
        EXPECT_EQ(rig.levels->Level1.Get(), rig.templates[static_cast<size_t>(map)]);
        EXPECT_EQ(rig.screen->IconFirst->Sprite(), rig.icons[static_cast<size_t>(map)]->Sprite());
        // HeaderTitile and HeaderTitle are two separate fields, and choosing a map has to fill
        // both.
        EXPECT_EQ(rig.screen->HeaderTitile->GetText(), game::MapTitles()[static_cast<size_t>(map)]);
        EXPECT_EQ(rig.screen->HeaderTitle->GetText(), game::MapTitles()[static_cast<size_t>(map)]);
    }
}

TEST_F(MapSelection, TheChooseButtonKeepsOneCodeListenerAndItsSceneOnes) {
    MapsRig rig;
    engine::SceneObject& marker = rig.scene.Create("Marker");
    // The marker starts inactive, so the click further down shows whether the scene-bound listener
    // ran.
    marker.SetActive(false);
    engine::BoundListener show;
    show.target = &marker;
    show.method = "SetActive";
    show.argument = "true";
    rig.choose->onClick.bound.push_back(show);
    rig.Frame();
    // The repeated 3 taps the map already on show, which must not add a second listener; the other
    // steps must replace the old one rather than pile up.
    for (int map : {1, 2, 3, 3, 0, 5}) {
        ShowMap(rig, map);
        rig.Frames(5);
        EXPECT_EQ(rig.choose->onClick.AddedCount(), 1u);
        EXPECT_EQ(rig.choose->onClick.bound.size(), 1u);
    }
    // One click runs both kinds of listener: the bound one switches the marker on, and the code
    // one binds template 5, the last map shown.
    rig.choose->Click();
    EXPECT_TRUE(marker.ActiveSelf());
    EXPECT_EQ(rig.levels->Level1.Get(), rig.templates[5]);
    // The binders work on their own too, as scene-bound handlers.
    rig.levels->Level4();
    // The carousel still shows map index 5, yet Level4 binds index 3: the binder goes by its own
    // number, not by the carousel.
    EXPECT_EQ(rig.levels->Level1.Get(), rig.templates[3]);
    EXPECT_EQ(rig.screen->HeaderTitle->GetText(), "4.desert boombs");
}

TEST_F(MapSelection, ButtonsActiveShowsOnlyOnTheChosenMap) {
    MapsRig rig;
    rig.Frame();
    EXPECT_TRUE(rig.chosen->ActiveSelf()) << "map 1's icon is in the header from the start";
    ShowMap(rig, 3);
    EXPECT_FALSE(rig.chosen->ActiveSelf());
    rig.choose->Click();
    // The click changes the icon in the header, and the frame lets the screen compare it again
    // before ButtonsActive is read.
    rig.Frame();
    EXPECT_TRUE(rig.chosen->ActiveSelf());
    ShowMap(rig, 4);
    EXPECT_FALSE(rig.chosen->ActiveSelf());
    ShowMap(rig, 0);
    // Map 1 was chosen at the start, but choosing index 3 replaced it, so coming back to it shows
    // nothing.
    EXPECT_FALSE(rig.chosen->ActiveSelf());
    ShowMap(rig, 3);  // back, without choosing again
    EXPECT_TRUE(rig.chosen->ActiveSelf());
}

// ---------------------------------------------------------------- levels

using Handler = void (*)(game::ProcessManagerment&);  // plain functions: UBSan misreads member-pointer calls

// One row of the table below. The map counts from 0, to index templates and panels, but the level
// counts from 1, as Done expects.
struct LevelPress {
    Handler handler;
    const char* routine;
    int map;
    int level;
};

// Six maps with three levels each. The routine names are compared letter for letter with the name
// of the running routine, so their uneven spelling and case must match the game's code.
const LevelPress kPresses[] = {
    {[](game::ProcessManagerment& p) { p.OneLevel1(); }, "CheckDoneOne", 0, 1},
    {[](game::ProcessManagerment& p) { p.OneLevel2(); }, "CheckLevel2", 0, 2},
    {[](game::ProcessManagerment& p) { p.OneLevel3(); }, "CheckLevelOneThree", 0, 3},
    {[](game::ProcessManagerment& p) { p.TwoLevel1(); }, "CheckleevlTwoOne", 1, 1},
    {[](game::ProcessManagerment& p) { p.TwoLevel2(); }, "CheckLevTwo", 1, 2},
    {[](game::ProcessManagerment& p) { p.TwoLevel3(); }, "CheckLevelTwoThree", 1, 3},
    {[](game::ProcessManagerment& p) { p.ThreeLevel1(); }, "Lev3One", 2, 1},
    {[](game::ProcessManagerment& p) { p.ThreeLevel2(); }, "Lev3Two", 2, 2},
    {[](game::ProcessManagerment& p) { p.ThreeLevel3(); }, "Lev3Three", 2, 3},
    {[](game::ProcessManagerment& p) { p.FourLevel1(); }, "CheckLev41", 3, 1},
    {[](game::ProcessManagerment& p) { p.FourLevel2(); }, "CheckLev42", 3, 2},
    {[](game::ProcessManagerment& p) { p.FourLevel3(); }, "CheckLev43", 3, 3},
    {[](game::ProcessManagerment& p) { p.FiveLevel1(); }, "checkLev51", 4, 1},
    {[](game::ProcessManagerment& p) { p.FiveLevel2(); }, "checkLev52", 4, 2},
    {[](game::ProcessManagerment& p) { p.FiveLevel3(); }, "checkLev53", 4, 3},
    {[](game::ProcessManagerment& p) { p.SixLevel1(); }, "check61", 5, 1},
    {[](game::ProcessManagerment& p) { p.SixLevel2(); }, "check62", 5, 2},
    {[](game::ProcessManagerment& p) { p.SixLevel3(); }, "check63", 5, 3},
};

// Takes levels 1 to 3; a number other than 1 or 2 reads the flag of level 3.
bool Done(const game::FirsProcess& p, int level) {
    return level == 1 ? p.LevOneDone : level == 2 ? p.LevTwoDone : p.LevThreeDone;
}

TEST_F(MapSelection, ALevelButtonStartsItsMapAndMarksItsLevelHalfASecondLater) {
    for (const LevelPress& press : kPresses) {
        SCOPED_TRACE(press.routine);
        MapsRig rig;
        rig.Frame();
        // The template bound before the press is replaced, whatever the carousel shows.
        rig.levels->Level1 = rig.templates[press.map == 0 ? 1 : 0];
        // The listener notes which template is bound at the moment Play is clicked. A handler that
        // clicked Play first and bound the template afterwards would look right at the end but
        // fail here.
        engine::SceneObject* boundAtPlay = nullptr;
        rig.play->AddListener([&] { boundAtPlay = rig.levels->Level1.Get(); });
        press.handler(*rig.process);
        EXPECT_EQ(rig.plays, 1);
        EXPECT_EQ(boundAtPlay, rig.templates[static_cast<size_t>(press.map)]);
        ASSERT_EQ(rig.process->Routines().size(), 1u);
        EXPECT_EQ(rig.scene.Routines().Name(rig.process->Routines().front()), press.routine);
        // 0.45 seconds is just short of the half second and the further 0.1 brings it to 0.55, so
        // the delay is caught from both sides with room for the frame step.
        rig.Seconds(0.45);
        EXPECT_FALSE(Done(*rig.panels[static_cast<size_t>(press.map)], press.level));
        rig.Seconds(0.1);
        for (int m = 0; m < 6; ++m)
            for (int l = 1; l <= 3; ++l)
                EXPECT_EQ(Done(*rig.panels[static_cast<size_t>(m)], l), m == press.map && l == press.level)
                    << "map " << m + 1 << " level " << l;
        EXPECT_TRUE(rig.process->Routines().empty());
    }
}

// The values are given by position, both here and in the literals of the tests, so changing the
// order of the fields changes the meaning of each literal without a compile error.
struct PanelState {
    bool done1, done2, done3;
    bool notDone1, notDone2, notDone3;
    bool btn1, btn2, btn3;
};

PanelState StateOf(const game::FirsProcess& p) {
    return {p.Done1->ActiveSelf(),    p.Done2->ActiveSelf(),    p.Done3->ActiveSelf(),
            p.NotDone1->ActiveSelf(), p.NotDone2->ActiveSelf(), p.NotDone3->ActiveSelf(),
            p.Btn1->Interactable(),   p.Btn2->Interactable(),   p.Btn3->Interactable()};
}

void ExpectState(const game::FirsProcess& p, const PanelState& want) {
    const PanelState got = StateOf(p);
    EXPECT_EQ(got.done1, want.done1);
    EXPECT_EQ(got.done2, want.done2);
    EXPECT_EQ(got.done3, want.done3);
    EXPECT_EQ(got.notDone1, want.notDone1);
    EXPECT_EQ(got.notDone2, want.notDone2);
    EXPECT_EQ(got.notDone3, want.notDone3);
    EXPECT_EQ(got.btn1, want.btn1);
    EXPECT_EQ(got.btn2, want.btn2);
    EXPECT_EQ(got.btn3, want.btn3);
}

TEST_F(MapSelection, PlayingTheLevelsInOrderUnlocksEachNextOne) {
    MapsRig rig;
    rig.Frame();
    game::FirsProcess& panel = *rig.panels[1];
    // done markers, lock markers, buttons; the lock of level 1 is gone from the first frame
    ExpectState(panel, {false, false, false, false, true, true, true, false, false});
    rig.process->TwoLevel1();
    rig.Seconds(0.6);
    // The button of the level just finished goes off while the next one opens: Btn1 is off and
    // Btn2 on. After level 2 the buttons read on, off, on, and after level 3 all three are on.
    ExpectState(panel, {true, false, false, false, false, true, false, true, false});
    rig.process->TwoLevel2();
    rig.Seconds(0.6);
    ExpectState(panel, {true, true, false, false, false, false, true, false, true});
    rig.process->TwoLevel3();
    rig.Seconds(0.6);
    ExpectState(panel, {true, true, true, false, false, false, true, true, true});
    // Replaying a done level starts a battle and changes nothing.
    rig.process->TwoLevel1();
    rig.Seconds(0.6);
    ExpectState(panel, {true, true, true, false, false, false, true, true, true});
    // Three first plays and one replay.
    EXPECT_EQ(rig.plays, 4);
    // No other map moved.
    for (size_t m : {0u, 2u, 3u, 4u, 5u})
        ExpectState(*rig.panels[m], {false, false, false, false, true, true, true, false, false});
}

TEST_F(MapSelection, PressingALevelButtonOnScreenRunsItsHandler) {
    MapsRig rig;
    engine::Button& level1 = *rig.panels[3]->Btn1;
    engine::BoundListener bound;
    bound.target = rig.process;
    bound.method = "FourLevel1";
    level1.onClick.bound.push_back(bound);
    // The test runs no frame before this click, so the handler has to work from the scene's
    // references alone. It is found by the name in `method`, which a rename would break.
    level1.Click();
    EXPECT_EQ(rig.plays, 1);
    EXPECT_EQ(rig.levels->Level1.Get(), rig.templates[3]);
    rig.Seconds(0.6);
    EXPECT_TRUE(rig.panels[3]->LevOneDone);
}

}  // namespace
