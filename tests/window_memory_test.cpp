// The window's size and fullscreen state survive a restart through the
// store; nonsense in the store gives the defaults instead of a window of 0
// or 100,000 pixels.
#include <gtest/gtest.h>

#include "platform/render/window_memory.h"
#include "platform/store/prefs.h"

namespace {

using engine::WindowPlacement;

// Goes through one store from empty to saved. The first expectation relies on Open({}) starting
// with nothing under the window's keys, and 720 is unlike the default width of 540, so the later
// reading cannot pass on defaults alone.
TEST(WindowMemory, ASavedPlacementComesBack) {
    auto store = engine::Prefs::Open({});
    EXPECT_EQ(engine::RecallWindow(*store).width, 540) << "nothing saved: the defaults";
    engine::RememberWindow(*store, WindowPlacement{720, 1280, true});
    store->Commit();
    const WindowPlacement p = engine::RecallWindow(*store);
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.height, 1280);
    EXPECT_TRUE(p.fullscreen);
}

// The rows sit on both sides of the limits: 180x320 and 7680x4320 are still kept, 179 wide or 4321
// high is one pixel too far. One bad side discards both, so 540x4321 comes back as 600x900 and not
// as 540x900.
TEST(WindowMemory, SizesOutOfRangeFallBackToTheDefaults) {
    const struct {
        int width, height;
        bool kept;
    } rows[] = {{180, 320, true},   {7680, 4320, true},   {179, 960, false}, {540, 0, false},
                {-540, 960, false}, {100000, 960, false}, {540, 4321, false}};
    for (const auto& r : rows) {
        // A new store for each row, so that no size from the row before can be recalled.
        auto store = engine::Prefs::Open({});
        engine::RememberWindow(*store, WindowPlacement{r.width, r.height, false});
        const WindowPlacement p = engine::RecallWindow(*store, WindowPlacement{600, 900, false});
        EXPECT_EQ(p.width, r.kept ? r.width : 600) << r.width << "x" << r.height;
        EXPECT_EQ(p.height, r.kept ? r.height : 900) << r.width << "x" << r.height;
    }
    auto store = engine::Prefs::Open({});
    store->SetString("window.width", "wide");
    store->SetString("window.height", "tall");
    EXPECT_EQ(engine::RecallWindow(*store).width, 540) << "a value of the wrong type";
}

}  // namespace
