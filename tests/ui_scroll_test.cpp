// Scrollbars and scroll views: clamped values, dragging handles and content,
// buttons inside a scroll view, the link between them, inertia and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_scroll.h"
#include "support/ui_rig.h"

using engine::RectTransform;
using engine::SceneObject;
using engine::Scrollbar;
using engine::ScrollView;
using engine::Vec2;
using test::UiRig;

namespace {

// A horizontal scrollbar at canvas (100, 1000), 600 x 40, handle a quarter long.
struct Bar {
    Scrollbar* bar;
    RectTransform* handle;
};

Bar MakeBar(SceneObject& canvas, engine::Rect r = {100, 1000, 600, 40}) {
    SceneObject& o = UiRig::Box(canvas, "Scrollbar", r);
    o.Add<engine::Image>();
    auto& bar = o.Add<Scrollbar>();
    SceneObject& area = canvas.GetScene().Create("Sliding Area", &o);
    area.Add<RectTransform>().Stretch();
    SceneObject& handle = canvas.GetScene().Create("Handle", &area);
    auto& h = handle.Add<RectTransform>();
    h.sizeDelta = {};
    handle.Add<engine::Image>();
    bar.handleRect = &h;
    bar.SetSize(0.25f);
    return {&bar, &h};
}

TEST(Scrollbar, ValueAndSizeClampAndSnap) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int steps;
        float set, read;
    };
    const Case cases[] = {
        {0, -1.0f, 0.0f}, {0, 0.3f, 0.3f}, {0, 1.5f, 1.0f}, {0, kNaN, 0.0f},
        {5, 0.3f, 0.25f}, {5, 0.9f, 1.0f}, {5, 0.6f, 0.5f}, {2, 0.4f, 0.0f},
    };
    for (const Case& c : cases) {
        Scrollbar bar;
        bar.numberOfSteps = c.steps;
        bar.SetValue(c.set);
        EXPECT_EQ(bar.Value(), c.read) << c.steps << " steps, set " << c.set;
    }
    Scrollbar bar;
    bar.SetSize(3.0f);
    EXPECT_EQ(bar.Size(), 1.0f);
    bar.SetSize(-3.0f);
    EXPECT_EQ(bar.Size(), 0.0f);
}

TEST(Scrollbar, PressingTheTrackJumpsAndDraggingTheHandleKeepsTheGrip) {
    UiRig rig;
    SceneObject& canvas = rig.Canvas();
    const Bar b = MakeBar(canvas);
    std::vector<float> heard;
    b.bar->AddListener([&](float v) { heard.push_back(v); });
    rig.Frame();
    // Track 600 wide, handle 150: the handle's centre travels from x 175 to 625.
    rig.Down({400, 1020});
    EXPECT_FLOAT_EQ(b.bar->Value(), 0.5f);
    EXPECT_FLOAT_EQ(b.handle->anchorMin.x, 0.375f);
    EXPECT_FLOAT_EQ(b.handle->anchorMax.x, 0.625f);
    rig.Up({400, 1020});

    rig.Down({350, 1020});  // on the handle, 50 left of its centre: no jump
    EXPECT_FLOAT_EQ(b.bar->Value(), 0.5f);
    rig.MoveTo({440, 1020});
    EXPECT_FLOAT_EQ(b.bar->Value(), 0.7f);
    rig.MoveTo({2000, 1020});
    EXPECT_EQ(b.bar->Value(), 1.0f);
    rig.Up({2000, 1020});
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 0.7f, 1.0f}));
    const engine::Rect handle = b.handle->CanvasRect();
    EXPECT_FLOAT_EQ(handle.x, 550.0f);
    EXPECT_FLOAT_EQ(handle.width, 150.0f);
}

TEST(Scrollbar, DirectionsRunTheValueTheirWay) {
    struct Case {
        Scrollbar::Direction direction;
        engine::Rect rect;
        Vec2 press;  // the handle's centre three quarters of its travel from the left or top
        float value;
    };
    const Case cases[] = {
        {Scrollbar::Direction::LeftToRight, {0, 0, 400, 40}, {275, 20}, 0.75f},
        {Scrollbar::Direction::RightToLeft, {0, 0, 400, 40}, {275, 20}, 0.25f},
        {Scrollbar::Direction::TopToBottom, {0, 0, 40, 400}, {20, 275}, 0.75f},
        {Scrollbar::Direction::BottomToTop, {0, 0, 40, 400}, {20, 275}, 0.25f},
    };
    for (const Case& c : cases) {
        UiRig rig;
        const Bar b = MakeBar(rig.Canvas(), c.rect);
        b.bar->direction = c.direction;
        rig.Tap(c.press);
        EXPECT_FLOAT_EQ(b.bar->Value(), c.value) << static_cast<int>(c.direction);
    }
}

TEST(Scrollbar, NotInteractableIgnoresThePointer) {
    UiRig rig;
    const Bar b = MakeBar(rig.Canvas());
    b.bar->interactable = false;
    rig.Tap({650, 1020});
    EXPECT_EQ(b.bar->Value(), 0.0f);
}

// A 400x200 view at canvas (100, 100) over a row of six 200-wide buttons.
class Carousel : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& canvas = rig.Canvas();
        SceneObject& list = UiRig::Box(canvas, "List", {100, 100, 400, 200});
        list.Add<engine::Image>();
        view = &list.Add<ScrollView>();
        view->vertical = false;
        SceneObject& viewport = rig.scene.Create("Viewport", &list);
        viewport.Add<RectTransform>().Stretch();
        SceneObject& c = UiRig::Box(viewport, "Content", {0, 0, 1200, 200});
        content = c.Get<RectTransform>();
        view->viewport = viewport.Get<RectTransform>();
        view->content = content;
        for (int i = 0; i < 6; ++i)
            UiRig::ButtonAt(c, "Map " + std::to_string(i), {200.0f * static_cast<float>(i), 0, 200, 200},
                            &clicks[i]);
        bar = MakeBar(canvas, {100, 320, 400, 30});
        view->horizontalScrollbar = bar.bar;
        rig.Frame();
    }

    float ContentX() const { return content->CanvasRect().x; }

    UiRig rig;
    ScrollView* view = nullptr;
    RectTransform* content = nullptr;
    Bar bar{};
    int clicks[6] = {};
};

TEST_F(Carousel, TapsClickButtonsAndDragsScrollInstead) {
    rig.Tap({150, 200});
    EXPECT_EQ(clicks[0], 1);

    rig.Down({350, 200});    // on Map 1
    rig.MoveTo({340, 205});  // under the threshold: still a press, nothing moves
    EXPECT_EQ(ContentX(), 100.0f);
    rig.MoveTo({150, 230});                // past it: the scroll view takes over
    EXPECT_FLOAT_EQ(ContentX(), -100.0f);  // the content follows the finger from the press, x only
    EXPECT_FALSE(rig.ui.PressedObject());
    rig.Up({150, 230});
    EXPECT_EQ(clicks[1], 0);
    EXPECT_EQ(clicks[0], 1);
}

TEST_F(Carousel, ClampedAtBothEnds) {
    view->inertia = false;
    rig.Down({450, 200});
    rig.MoveTo({1000, 200});  // pulling right past the start
    EXPECT_EQ(ContentX(), 100.0f);
    rig.MoveTo({-2000, 200});  // and far past the end
    EXPECT_FLOAT_EQ(ContentX(), 500.0f - 1200.0f);
    rig.Up({-2000, 200});
    EXPECT_FLOAT_EQ(view->HorizontalNormalizedPosition(), 1.0f);
}

TEST_F(Carousel, TheLinkedScrollbarFollowsAndLeads) {
    EXPECT_FLOAT_EQ(bar.bar->Size(), 400.0f / 1200.0f);
    EXPECT_EQ(bar.bar->Value(), 0.0f);

    bar.bar->SetValue(0.5f);  // the game snapping the carousel: the content moves at once
    EXPECT_FLOAT_EQ(ContentX(), 100.0f - 400.0f);
    EXPECT_FLOAT_EQ(view->HorizontalNormalizedPosition(), 0.5f);

    view->inertia = false;
    rig.Down({300, 200});
    rig.MoveTo({100, 200});  // 200 of the 800 of travel further on
    rig.Up({100, 200});
    EXPECT_FLOAT_EQ(bar.bar->Value(), 0.75f);

    std::vector<Vec2> moves;
    view->AddListener([&](Vec2 p) { moves.push_back(p); });
    view->SetHorizontalNormalizedPosition(0.0f);
    EXPECT_EQ(bar.bar->Value(), 0.0f);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].x, 0.0f);
}

TEST_F(Carousel, AThrowCoastsAndSlowsDownWithInertia) {
    for (bool inertia : {true, false}) {
        view->SetHorizontalNormalizedPosition(0.0f);
        view->inertia = inertia;
        rig.Down({480, 200});
        for (int i = 1; i <= 4; ++i) rig.MoveTo({480.0f - 25.0f * static_cast<float>(i), 200});
        rig.Up({380, 200});
        std::vector<float> steps;
        float last = ContentX();
        for (int i = 0; i < 5; ++i) {
            rig.Frame();
            steps.push_back(last - ContentX());
            last = ContentX();
        }
        if (!inertia) {
            EXPECT_EQ(steps, std::vector<float>(5, 0.0f));
            continue;
        }
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_GT(steps[i], 0.0f) << i;  // still moving left
            if (i > 0) {
                EXPECT_LT(steps[i], steps[i - 1]) << i;  // ever slower
            }
        }
    }
}

TEST_F(Carousel, WhatIsScrolledOutOfTheViewportCannotBePressed) {
    // Map 3 sits at canvas x 700..900, outside the 100..500 viewport, over a
    // button on a canvas behind.
    int behind = 0;
    UiRig::ButtonAt(rig.Canvas("Back", -1), "Behind", {600, 100, 400, 200}, &behind);
    rig.Tap({800, 200});
    EXPECT_EQ(clicks[3], 0);
    EXPECT_EQ(behind, 1);
    bar.bar->SetValue(0.5f);  // Map 3 scrolls into view
    rig.Tap({400, 200});
    EXPECT_EQ(clicks[3], 1);
}

TEST_F(Carousel, ATouchStopsTheCoasting) {
    rig.Down({480, 200});
    for (int i = 1; i <= 4; ++i) rig.MoveTo({480.0f - 25.0f * static_cast<float>(i), 200});
    rig.Up({380, 200});
    rig.Frame();
    ASSERT_NE(view->Velocity().x, 0.0f);
    rig.Down({300, 200});  // on a button: the view is not pressed itself, but stops
    EXPECT_EQ(view->Velocity().x, 0.0f);
    const float x = ContentX();
    rig.Frame();
    EXPECT_EQ(ContentX(), x);
}

}  // namespace
