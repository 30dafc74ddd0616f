// End to end: the desktop's keys and gamepad drive the real game headless
// (tests/e2e/desktop_keys.txt): keys and the stick walk the soldier, Esc and
// a lost focus pause, and the pause screen's buttons answer the keyboard.
#include <gtest/gtest.h>

#include "support/scripted_game.h"

namespace {

using EndToEndDesktop = test::ScriptedGame;

TEST_F(EndToEndDesktop, KeysAndStickSteerEscPausesAndTheKeyboardPressesResume) {
    const auto dump = dir_ / "desktop.json";
    const test::GameRun run = RunScript("desktop_keys.txt", dump);
    ASSERT_EQ(run.code, 0) << run.output;
    // Tab put the focus on the first button of the pause screen (Resume), Return pressed it.
    EXPECT_EQ(ObjectIn(dump, "Canvas/Pause")["active"], false);
    EXPECT_EQ(FieldsIn(dump, "Clock", "TimerManager")["timerIsRunning"], true);
}

}  // namespace
