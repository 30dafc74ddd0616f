// The battle hub, the screen flow and the clock, frame by frame.
#include <gtest/gtest.h>

#include "support/battle_fixture.h"

namespace {

using test::BattleFixture;
using Hub = BattleFixture;

TEST_F(Hub, WithNoBattleTheBarsRestAndTheLabelsKeepTheirText) {
    // The label, the bar and the level all start with values that differ from their resting state,
    // so the test can tell what an idle hub resets (both bars and the level) from what it leaves
    // alone (the label and the store).
    kills->SetText("12");
    reloadBar->SetFillAmount(0.7f);
    hub->ValureLevel = 30;
    Frames(30);
    EXPECT_EQ(reloadBar->FillAmount(), 0.0f);
    EXPECT_EQ(levelBar->FillAmount(), 0.0f);
    EXPECT_EQ(hub->ValureLevel, 0.0f);
    EXPECT_EQ(kills->GetText(), "12");
    EXPECT_FALSE(store->HasKey("CurrentKilled"));
    // the first frame opened three tabs
    EXPECT_TRUE(navigation->Shop && navigation->Equipement && navigation->Death);
    EXPECT_FALSE(navigation->Evolve);
}

TEST_F(Hub, TheReloadCycleFiresOnceASecondAndNeverTwoFramesRunning) {
    StartBattle();
    std::vector<uint64_t> shots;
    bool previous = false;
    // 300 frames hold at least four shots at 61 frames apart, enough for three gaps to compare.
    for (int i = 0; i < 60 * 5; ++i) {
        Frames(1);
        if (hub->SpawnObject) shots.push_back(scene.Time().frame);
        // SpawnObject is a pulse of one frame. If it stayed up for two, whatever polls it each
        // frame could act twice on one reload.
        EXPECT_FALSE(previous && hub->SpawnObject) << "frame " << scene.Time().frame;
        previous = hub->SpawnObject;
    }
    ASSERT_GE(shots.size(), 4u);
    for (size_t i = 1; i < shots.size(); ++i)
        EXPECT_EQ(shots[i] - shots[i - 1], 61u);  // 60 to fill, 1 to restart
}

TEST_F(Hub, HealthTurnsYellowThenRedAndDeathIsHandledOnce) {
    StartBattle();
    struct Step {
        float health;
        engine::Color tint;
    };
    const engine::Color green{0, 1, 0, 1}, yellow{1, 0.92156863f, 0.015686275f, 1}, red{1, 0, 0, 1};
    healthBar->SetColor(green);
    // Both limits belong to the lower colour: exactly 50 is already yellow and exactly 30 is
    // already red.
    const Step steps[] = {{60.0f, green}, {50.0f, yellow}, {40.0f, yellow}, {30.0f, red}, {29.5f, red}};
    for (const Step& s : steps) {
        hub->Health = s.health;
        Frames(1);
        EXPECT_EQ(healthBar->Color(), s.tint) << s.health;
    }
    // two hits in one frame still pass through the warning colour
    healthBar->SetColor(green);
    // No frame sees a health of exactly 50 this time, so the yellow has to come from a range and
    // not from one value.
    hub->Health = 49.0f;
    Frames(1);
    EXPECT_EQ(healthBar->Color(), yellow);

    // Steps of 0.5 are exact in a float, so the last pass runs with a health of exactly 0, and
    // that frame is the death frame.
    for (float h = 29.0f; h >= 0.0f; h -= 0.5f) {
        hub->Health = h;
        Frames(1);
    }
    EXPECT_EQ(LogCount("You are Death"), 1);
    EXPECT_TRUE(finish->ActiveSelf());
    EXPECT_EQ(adverts.InterstitialsRequested(), 1);
    EXPECT_EQ(hub->Health, 100.0f);  // restored in the death frame
    EXPECT_EQ(healthBar->Color(), green);
    EXPECT_FALSE(hub->AvailabelWeapon);
    EXPECT_FALSE(clock->timerIsRunning);
    EXPECT_FALSE(playerManager->Enabled());
    EXPECT_FALSE(playerBody->Simulated());
    EXPECT_TRUE(flow->DestroyEnemys);
    // The death frame put the health back to 100, so the frames that follow must not log a second
    // death.
    Frames(5);
    EXPECT_EQ(LogCount("You are Death"), 1);
    EXPECT_FALSE(flow->StopAllAudios);  // true for the death frame only
}

TEST_F(Hub, AFullLevelBarFreezesTheBattleAndOpensTheOffer) {
    StartBattle();
    engine::SceneObject& enemy = SpawnEnemy();
    Frames(2);
    // The level is raised only after two frames with an enemy on the map. The spawner is switched
    // off in this case, while a freeze on an empty map leaves it on.
    hub->ValureLevel = 75.0f;  // above full still fills the bar exactly once
    Frames(1);
    EXPECT_TRUE(offer->ActivateWeapon);
    EXPECT_EQ(hub->CurrentReload, 1);
    EXPECT_TRUE(offerScreen->ActiveSelf());
    EXPECT_FALSE(clock->timerIsRunning);
    EXPECT_FALSE(playerManager->Enabled());
    EXPECT_FALSE(spawner->Enabled());
    EXPECT_TRUE(hub->startmove);
    EXPECT_FALSE(hub->CheckFinish);
    EXPECT_EQ(hub->ValureLevel, 0.0f);
    EXPECT_EQ(levelBar->FillAmount(), 1.0f);  // stays full until a card is chosen
    EXPECT_FALSE(enemy.Get<game::EnemyManager>()->Enabled());
    EXPECT_FALSE(enemy.Get<engine::RigidBody>()->Simulated());

    // an enemy emitted while the offer is open is frozen by the next step
    engine::SceneObject& late = SpawnEnemy({-3, 3, 0});
    Frames(1);
    EXPECT_FALSE(late.Get<game::EnemyManager>()->Enabled());

    // SecondCont undoes the freeze for both enemies, the one that was there at the level-up and
    // the one frozen a frame later.
    hub->SecondCont();
    EXPECT_FALSE(offerScreen->ActiveSelf());
    EXPECT_EQ(levelBar->FillAmount(), 0.0f);
    EXPECT_TRUE(clock->timerIsRunning);
    EXPECT_TRUE(playerManager->Enabled());
    EXPECT_TRUE(late.Get<game::EnemyManager>()->Enabled());
    EXPECT_TRUE(enemy.Get<engine::RigidBody>()->Simulated());
    EXPECT_TRUE(spawner->Enabled());  // the card switches on again what the level-up switched off

    // diamonds collected in the next 0.5 s count, but fill the bar only after
    hub->ValureLevel = 10.0f;
    // Ten frames end well inside the 0.5 s wait. Until CheckFinish is true again the 10 points
    // stay in ValureLevel and the bar does not move.
    Frames(10);
    EXPECT_EQ(levelBar->FillAmount(), 0.0f);
    Seconds(0.5);
    EXPECT_TRUE(hub->CheckFinish);
    Frames(1);
    // 10 points fill a fifth of the bar, so a full one takes 50, and the 75 used above was well
    // past it.
    EXPECT_FLOAT_EQ(levelBar->FillAmount(), 0.2f);
}

TEST_F(Hub, PausingAnEmptyMapStillFreezesEnemiesEmittedMeanwhile) {
    StartBattle();
    flow->Pause();
    EXPECT_TRUE(pause->ActiveSelf());
    // The freeze is remembered in startmove even though there was nothing to freeze yet, and that
    // is what catches the enemy spawned next.
    EXPECT_TRUE(hub->startmove);
    EXPECT_TRUE(spawner->Enabled());  // no enemy existed: the spawner is left on
    engine::SceneObject& enemy = SpawnEnemy();
    Frames(1);
    EXPECT_FALSE(enemy.Get<game::EnemyManager>()->Enabled());
    flow->Resume();
    EXPECT_FALSE(pause->ActiveSelf());
    EXPECT_TRUE(enemy.Get<game::EnemyManager>()->Enabled());
    EXPECT_TRUE(hub->AvailabelWeapon);
    EXPECT_TRUE(clock->timerIsRunning);
}

TEST_F(Hub, CountersAreShownAndStoredEveryFrameOfABattle) {
    StartBattle();
    // Three different values, so a label or a stored key wired to the wrong counter shows up.
    hub->CurrentKilled = 4;
    hub->CurrentCurrency = 9;
    hub->CurrentReload = 2;
    Frames(1);
    EXPECT_EQ(kills->GetText(), "4");
    EXPECT_EQ(finishKills->GetText(), "4");
    EXPECT_EQ(coins->GetText(), "9");
    EXPECT_EQ(level1->GetText(), "2");
    EXPECT_EQ(level2->GetText(), "2");
    EXPECT_EQ(store->GetInt("CurrentKilled"), 4);
    EXPECT_EQ(store->GetInt("CurrentCurrency"), 9);
}

using Clock = BattleFixture;

TEST(ClockFormat, ShowsMinutesAndSecondsOneSecondAhead) {
    struct Case {
        float seconds;
        const char* text;
    };
    // One second is added before the split and fractions are cut off: 58.9 becomes 59.9 and shows
    // 00:59, while 59.5 becomes 60.5 and shows 01:00. Minutes do not roll over into hours, so 6000
    // + 1 s is 100:01.
    const Case cases[] = {{0.0f, "00:01"},  {58.9f, "00:59"},   {59.5f, "01:00"},
                          {61.0f, "01:02"}, {3599.0f, "60:00"}, {6000.0f, "100:01"}};
    for (const Case& c : cases) EXPECT_EQ(game::TimerManager::FormatTime(c.seconds), c.text) << c.seconds;
}

TEST_F(Clock, CountsTheBattleOnlyAndStopsOnPause) {
    Seconds(5.0);  // time in the menu does not count
    StartBattle();
    EXPECT_LT(clock->timeRemaining, 0.1f);
    Seconds(2.0);
    // A little over 2 s have been counted, and the display runs one second ahead, hence 3.
    EXPECT_EQ(time->GetText(), "00:03");
    flow->Pause();
    const float paused = clock->timeRemaining;
    Seconds(3.0);
    // An exact comparison is right here, since a stopped clock adds nothing at all, not even a
    // rounding error.
    EXPECT_EQ(clock->timeRemaining, paused);
    EXPECT_EQ(finishTime->GetText(), time->GetText());
    EXPECT_EQ(bestTime->GetText(), time->GetText());
}

TEST_F(Clock, ANegativeCountNeverAdvances) {
    clock->timeRemaining = -1.0f;
    Frames(10);
    EXPECT_EQ(clock->timeRemaining, -1.0f);
}

using Flow = BattleFixture;

TEST_F(Flow, PlayClonesTheLevelAndStartsTheBattle07SecondsLater) {
    splash->GameLoaded = true;
    Frames(1);
    EXPECT_FALSE(screenSplash->ActiveSelf());
    EXPECT_TRUE(menu->ActiveSelf());
    EXPECT_TRUE(music->ActiveSelf());
    EXPECT_TRUE(adverts.Initialised());

    flow->PlayBtn();
    flow->PlayBtn();  // a double press starts one battle
    EXPECT_TRUE(fade->ActiveSelf());
    // This has to be an ASSERT, because Child(0) is read on the next line. A count of one also
    // shows that the second press cloned nothing.
    ASSERT_EQ(levelParent->ChildCount(), 1u);
    engine::SceneObject* clone = levelParent->Child(0);
    EXPECT_EQ(clone->Name(), "Arena(Clone)");
    EXPECT_NEAR(clone->Position().x, 5.0f, 1e-5f);
    EXPECT_EQ(flow->CurrentName, "Arena(Clone)");

    // The two waits close in on the 0.7 s delay from both sides: not started at 0.68 s, started by
    // 0.73 s.
    Seconds(0.68);
    EXPECT_FALSE(boolean->GameStart);
    Seconds(0.05);
    EXPECT_TRUE(boolean->GameStart);
    EXPECT_TRUE(flow->MapReady);
    EXPECT_FALSE(fade->ActiveSelf());
    EXPECT_TRUE(playerManager->Enabled());
    EXPECT_FALSE(menu->ActiveSelf());
    EXPECT_TRUE(gameplay->ActiveSelf());
    EXPECT_TRUE(healthUi->ActiveSelf());
    EXPECT_TRUE(clock->timerIsRunning);
    EXPECT_FALSE(hub->startmove);
    EXPECT_EQ(store->GetString("CheckEvolve"), "work");
    // The marker was written at the start of the battle; the frames after it let the navigation
    // read it and open the Evolve tab.
    Frames(2);
    EXPECT_TRUE(navigation->Evolve);
    EXPECT_TRUE(world->ActiveSelf());
    EXPECT_TRUE(weaponUi->ActiveSelf());
    EXPECT_EQ(flow->CurrentLevel.Get(), clone);
}

TEST_F(Flow, AStoredMarkerOtherThanWorkIsKept) {
    // The marker is set before the battle starts. With an empty store the start writes "work", but
    // a value that is already there is not overwritten, and only "work" opens the tab here.
    store->SetString("CheckEvolve", "later");
    StartBattle();
    Frames(2);
    EXPECT_EQ(store->GetString("CheckEvolve"), "later");
    EXPECT_FALSE(navigation->Evolve);
}

TEST_F(Flow, BackFromPauseReturnsToTheMenu08SecondsLaterWithFullHealth) {
    StartBattle();
    hub->Health = 20.0f;
    hub->CurrentKilled = 3;
    // This frame writes the 3 kills to the store. Without it the check on the stored value at the
    // end would have nothing to find.
    Frames(1);
    flow->Pause();
    flow->BackBtn();
    flow->BackBtn();  // a double press leaves once
    EXPECT_FALSE(flow->MapReady);
    EXPECT_TRUE(flow->DestroyEnemys);
    EXPECT_TRUE(fadeGameplay->ActiveSelf());
    Frames(1);
    EXPECT_EQ(levelParent->ChildCount(), 0u);  // the level went at the end of that frame
    // With the frame above this comes to about 0.77 s, just short of the 0.8 s delay; the next
    // 0.05 s cross it.
    Seconds(0.75);
    EXPECT_TRUE(boolean->GameStart);  // still leaving
    Seconds(0.05);
    EXPECT_FALSE(boolean->GameStart);
    EXPECT_FALSE(flow->DestroyEnemys);
    EXPECT_TRUE(menu->ActiveSelf());
    EXPECT_FALSE(gameplay->ActiveSelf());
    EXPECT_FALSE(pause->ActiveSelf());
    EXPECT_FALSE(fadeGameplay->ActiveSelf());
    EXPECT_EQ(hub->CurrentKilled, 0);
    EXPECT_EQ(clock->timeRemaining, 0.0f);
    EXPECT_EQ(hub->Health, 100.0f);
    EXPECT_EQ(healthBar->Color(), (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(store->GetInt("CurrentKilled"), 3);  // the stored copy keeps the battle's value
    // Leaving from the pause screen asks for no advert, unlike a death and the way back from the
    // finish screen.
    EXPECT_EQ(adverts.InterstitialsRequested(), 0);
    EXPECT_TRUE(playerBody->Simulated());
}

TEST_F(Flow, TheNextBattleIsNotFrozenAndCountsFromZero) {
    StartBattle();
    SpawnEnemy();
    Frames(1);
    flow->Pause();  // the last refresh of this battle saw an enemy
    flow->BackBtn();
    // One second outlasts the 0.8 s of leaving, so PlayBtn is pressed from the menu and not in the
    // middle of the way out.
    Seconds(1.0);
    flow->PlayBtn();
    Seconds(0.75);
    // This is checked before a new enemy appears: a freeze carried over from the paused battle
    // would show here first.
    EXPECT_FALSE(hub->startmove);
    EXPECT_TRUE(playerManager->Enabled());
    engine::SceneObject& enemy = SpawnEnemy();
    Frames(2);
    EXPECT_TRUE(enemy.Get<game::EnemyManager>()->Enabled());
    // The battle began about 0.05 s before the end of the wait and two frames followed, so a clock
    // that restarted from zero is still below 0.1 s.
    EXPECT_LT(clock->timeRemaining, 0.1f);
}

TEST_F(Flow, DeathThenFinishBackRequestsTwoInterstitials) {
    StartBattle();
    hub->CurrentKilled = 7;
    hub->Health = 0.0f;
    Frames(1);
    EXPECT_TRUE(finish->ActiveSelf());
    EXPECT_EQ(finishKills->GetText(), "7");
    flow->BackFinish();
    // The death has already asked for one interstitial and the first press asks for the second.
    // This repeated press must not add a third.
    flow->BackFinish();
    EXPECT_FALSE(finish->ActiveSelf());
    EXPECT_EQ(adverts.InterstitialsRequested(), 2);
    Seconds(0.85);
    EXPECT_TRUE(menu->ActiveSelf());
    EXPECT_FALSE(flow->FinishScreenB);
    // The labels are written only during a battle, so the return to the menu leaves the last
    // result on them.
    EXPECT_EQ(finishKills->GetText(), "7");  // labels keep the battle's values
}

}  // namespace
