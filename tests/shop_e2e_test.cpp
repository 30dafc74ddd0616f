// End to end: the shop of the real game, pressed with the pointer, and the
// same store opened by a second launch.
#include <gtest/gtest.h>

#include "support/scripted_game.h"

namespace {

using ShopEndToEnd = test::ScriptedGame;

TEST_F(ShopEndToEnd, PurchasesAreStoredAtOnceAndSurviveARestart) {
    const test::GameRun first = RunScript("shop_purchase.txt", dir_ / "bought.json", "shop");
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_EQ(FieldsIn(dir_ / "bought.json", "UI", "ManagerMecanique")["CoinsInt"], 1);

    const test::GameRun second = RunScript("shop_after_restart.txt", dir_ / "again.json", "shop");
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_EQ(FieldsIn(dir_ / "again.json", "UI", "ManagerMecanique")["GemsInt"], 15);
}

}  // namespace
