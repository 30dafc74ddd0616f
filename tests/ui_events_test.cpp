// Pointer routing: the front-most raycast target gets the press, what does
// and does not block, press and release rules, pointer handlers for game
// components, and whether the world should see the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "support/ui_rig.h"

using engine::PointerEvent;
using engine::SceneObject;
using engine::Vec2;
using test::UiRig;

namespace {

// What a joystick area would be: a game component with the pointer hooks.
class Pad : public engine::Component, public engine::PointerHandler {
    HF_COMPONENT(Pad)
public:
    std::vector<std::string> log;
    void OnPointerDown(const PointerEvent& e) override { Note("down", e); }
    void OnBeginDrag(const PointerEvent& e) override { Note("begin", e); }
    void OnDrag(const PointerEvent& e) override { Note("drag", e); }
    void OnEndDrag(const PointerEvent& e) override { Note("end", e); }
    void OnPointerUp(const PointerEvent& e) override { Note("up", e); }
    void OnPointerClick(const PointerEvent& e) override { Note("click", e); }

private:
    // Writes one event as its name, position, horizontal delta and horizontal press position, such
    // as "drag 520,1500 d20 from 500". The floats are cut to whole numbers to keep the expected
    // strings exact, and the vertical delta is left out.
    void Note(const char* what, const PointerEvent& e) {
        log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(e.position.x)) + "," +
                      std::to_string(static_cast<int>(e.position.y)) + " d" +
                      std::to_string(static_cast<int>(e.delta.x)) + " from " +
                      std::to_string(static_cast<int>(e.pressPosition.x)));
    }
};

class Routing : public ::testing::Test {
protected:
    UiRig rig;
    // Click counters handed to ButtonAt. Checks compare running totals unless a test takes the
    // difference itself.
    int back = 0, front = 0;
};

TEST_F(Routing, ThePressGoesToTheFrontMostElement) {
    SceneObject& canvas = rig.Canvas();
    UiRig::ButtonAt(canvas, "Back", {100, 100, 300, 300}, &back);
    UiRig::ButtonAt(canvas, "Front", {200, 200, 300, 300}, &front);  // later sibling: drawn over Back
    struct Tap {
        Vec2 at;
        int back, front;
    };
    // Back covers 100 to 400 and Front 200 to 500. The counts add up over the taps: Back alone,
    // then the overlap, which goes to Front only, then Front alone, then empty canvas, which
    // changes nothing.
    const Tap taps[] = {{{150, 150}, 1, 0}, {{300, 300}, 1, 1}, {{450, 450}, 1, 2}, {{700, 700}, 1, 2}};
    for (const Tap& t : taps) {
        rig.Tap(t.at);
        EXPECT_EQ(back, t.back) << t.at.x;
        EXPECT_EQ(front, t.front) << t.at.x;
    }
}

TEST_F(Routing, ACanvasWithAHigherSortOrderIsInFront) {
    SceneObject& top = rig.Canvas("Top", 5);  // created first, sorted last
    SceneObject& bottom = rig.Canvas("Bottom", 0);
    UiRig::ButtonAt(top, "Front", {0, 0, 500, 500}, &front);
    UiRig::ButtonAt(bottom, "Back", {0, 0, 500, 500}, &back);
    rig.Tap({10, 10});
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    // Canvases are listed from back to front, so the lowest sort order comes first although it was
    // created second.
    EXPECT_EQ(rig.ui.Canvases().front()->Owner().Name(), "Bottom");
}

TEST_F(Routing, ChildrenAreInFrontOfParentsAndPassPressesUp) {
    SceneObject& canvas = rig.Canvas();
    engine::Button& b = UiRig::ButtonAt(canvas, "Play", {100, 100, 400, 200}, &back);
    SceneObject& label = UiRig::Box(b.Owner(), "Label", {0, 0, 400, 200});
    label.Get<engine::RectTransform>()->Stretch();
    label.Add<engine::Text>().text = "PLAY";  // raycast target, but not a handler: the button gets it
    rig.Tap({300, 200});
    EXPECT_EQ(back, 1);
    // Raycast reports the element that was hit, which is the label. Finding the handler is a
    // separate step that climbs from there to the button.
    EXPECT_EQ(rig.ui.Raycast({300, 200}), &label);
}

TEST_F(Routing, WhatDoesNotTakeTheRaycastDoesNotBlock) {
    SceneObject& canvas = rig.Canvas();
    UiRig::ButtonAt(canvas, "Back", {0, 0, 400, 400}, &back);
    struct Cover {
        const char* what;
        std::function<void(SceneObject&)> make;
        bool blocks;
    };
    // None of the covers has a pointer handler. The first still blocks because an unhandled press
    // climbs to the cover's parents, and Back is its sibling, not its parent.
    const Cover covers[] = {
        {"an image that is a raycast target", [](SceneObject&) {}, true},
        {"an image that is not", [](SceneObject& o) { o.Get<engine::Image>()->raycastTarget = false; },
         false},
        {"a disabled image", [](SceneObject& o) { o.Get<engine::Image>()->SetEnabled(false); }, false},
        {"an inactive object", [](SceneObject& o) { o.SetActive(false); }, false},
    };
    for (const Cover& c : covers) {
        SceneObject& cover = UiRig::Box(canvas, "Cover", {0, 0, 400, 400});
        cover.Add<engine::Image>();
        c.make(cover);
        // Back's counter keeps growing over the loop, so each case looks only at what its own tap
        // added.
        const int before = back;
        rig.Tap({200, 200});
        EXPECT_EQ(back - before, c.blocks ? 0 : 1) << c.what;
        rig.scene.Destroy(&cover);
        // Runs a frame after the destroy so that the next case starts without the previous cover,
        // which would otherwise still lie over the button.
        rig.Frame();
    }
}

TEST_F(Routing, InactiveOrDisabledButtonsTakeNoPresses) {
    SceneObject& canvas = rig.Canvas();
    UiRig::ButtonAt(canvas, "Back", {0, 0, 400, 400}, &back);
    engine::Button& f = UiRig::ButtonAt(canvas, "Front", {0, 0, 400, 400}, &front);
    f.SetEnabled(false);  // its image still blocks, but nobody handles the press
    rig.Tap({200, 200});
    EXPECT_EQ(front + back, 0);
    // Switching off the whole object takes its image out of the raycast too, so the same tap now
    // reaches Back, which disabling just the button did not allow.
    f.Owner().SetActive(false);
    rig.Tap({200, 200});
    EXPECT_EQ(back, 1);
    EXPECT_EQ(front, 0);
}

TEST_F(Routing, AClickNeedsTheReleaseOnTheSameButton) {
    SceneObject& canvas = rig.Canvas();
    UiRig::ButtonAt(canvas, "A", {0, 0, 200, 200}, &back);
    UiRig::ButtonAt(canvas, "B", {300, 0, 200, 200}, &front);
    rig.Down({100, 100});
    rig.Up({900, 900});  // released outside
    rig.Down({100, 100});
    // Moving onto B during the press does not hand the press over: it still belongs to A, so a
    // release over B clicks neither.
    rig.MoveTo({400, 100});
    rig.Up({400, 100});  // released on another button
    EXPECT_EQ(back, 0);
    EXPECT_EQ(front, 0);
    rig.Down({400, 100});
    rig.Up({450, 150});  // moved, but still on it
    EXPECT_EQ(front, 1);
}

TEST_F(Routing, ATapShorterThanAFrameStillClicks) {
    SceneObject& canvas = rig.Canvas();
    UiRig::ButtonAt(canvas, "A", {0, 0, 200, 200}, &back);
    // Both events are queued before a single frame runs. The press and the release must each be
    // handled in order; looking only at the pointer's final state would miss the tap.
    rig.input.InjectPointerDown({50, 50});
    rig.input.InjectPointerUp({50, 50});
    rig.Frame();
    EXPECT_EQ(back, 1);
}

TEST_F(Routing, PointerHandlersGetDownDragAndUp) {
    SceneObject& canvas = rig.Canvas();
    SceneObject& area = UiRig::Box(canvas, "JoystickArea", {0, 960, 1080, 960});
    Pad& pad = area.Add<Pad>();  // no graphic: an invisible touch area
    rig.Down({500, 1500});
    rig.MoveTo({520, 1500});
    rig.MoveTo({560, 1510});
    rig.Up({560, 1510});
    // The first move gives both begin and drag with the same delta of 20, so no movement is lost
    // when a drag starts. The release carries a delta of 0 and comes as up, click, end. The click
    // is sent even after a drag, because the pointer was released over the object it pressed.
    EXPECT_EQ(pad.log, (std::vector<std::string>{"down 500,1500 d0 from 500", "begin 520,1500 d20 from 500",
                                                 "drag 520,1500 d20 from 500", "drag 560,1510 d40 from 500",
                                                 "up 560,1510 d0 from 500", "click 560,1510 d0 from 500",
                                                 "end 560,1510 d0 from 500"}));
    pad.log.clear();
    rig.Tap({500, 100});  // above the area
    EXPECT_TRUE(pad.log.empty());
}

TEST_F(Routing, TheWorldIsToldWhenThePointerBelongsToTheUi) {
    SceneObject& canvas = rig.Canvas();
    UiRig::ButtonAt(canvas, "Pause", {0, 0, 200, 200}, &back);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool overUi;
    };
    // The steps form one continuous pointer story, each starting from the state the last one left,
    // so they cannot be reordered or run alone. Where the press began decides until its release: a
    // press from the button stays with the UI at (600, 600), and one from the world stays with the
    // world over the button. The UI still owns the release itself and lets go on the following
    // frame.
    const Step steps[] = {
        {"hovering the world",
         [&] {
             rig.MoveTo({500, 500});
         },
         false},
        {"hovering the button",
         [&] {
             rig.MoveTo({100, 100});
         },
         true},
        {"pressed on the button",
         [&] {
             rig.Down({100, 100});
         },
         true},
        {"dragged off it: still the UI's press",
         [&] {
             rig.MoveTo({600, 600});
         },
         true},
        {"released off it",
         [&] {
             rig.Up({600, 600});
         },
         true},
        {"after the release", [&] { rig.Frame(); }, false},
        {"pressed in the world",
         [&] {
             rig.Down({600, 600});
         },
         false},
        {"world press dragged over the button",
         [&] {
             rig.MoveTo({100, 100});
         },
         false},
        {"and released there",
         [&] {
             rig.Up({100, 100});
         },
         false},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(rig.input.PointerOverUi(), s.overUi) << s.what;
    }
    EXPECT_EQ(back, 0);  // a press that began in the world never clicks
}

TEST_F(Routing, HandlersMayDestroyTheirOwnObjectMidPress) {
    SceneObject& canvas = rig.Canvas();
    engine::Button& b = UiRig::ButtonAt(canvas, "Once", {0, 0, 200, 200}, &back);
    // Destroys the button while its own click is still being handled, so the code that sends the
    // click must cope with the object going away. After the tap, b must not be used; the checks go
    // by name and counter instead.
    b.AddListener([&] { rig.scene.Destroy(&b.Owner()); });
    rig.Tap({100, 100});
    EXPECT_EQ(back, 1);
    EXPECT_EQ(rig.scene.Find("Once"), nullptr);
    // The same spot again: with the button gone, a stale pressed or hovered reference must not
    // produce another click.
    rig.Tap({100, 100});
    EXPECT_EQ(back, 1);
}

}  // namespace

namespace {

// Two thumbs: the first holds the joystick area, the second taps a button.
// The tap clicks only a button, only when it lifts over the one it landed
// on, and leaves the first finger's press and drag alone.
TEST_F(Routing, ASecondFingerTapsAButtonWhileTheFirstHoldsTheField) {
    SceneObject& canvas = rig.Canvas();
    // Fills the canvas and is added first, so both buttons lie in front of it and every point
    // outside them belongs to the pad.
    SceneObject& field = UiRig::Box(canvas, "Field", {0, 0, 1080, 1920});
    Pad& pad = field.Add<Pad>();
    UiRig::ButtonAt(canvas, "Pause", {900, 100, 120, 120}, &front);
    UiRig::ButtonAt(canvas, "Other", {100, 100, 120, 120}, &back);
    rig.Down({540, 1500});
    // Moves 60 units so that the first finger is not just pressing but dragging, which the
    // Dragging check after the taps relies on.
    rig.MoveTo({600, 1500});
    ASSERT_EQ(rig.ui.PressedObject(), &field);
    // The pad's event count before the second finger appears. It must be the same afterwards, even
    // for the tap on the open field, which is the pad's own area.
    const size_t heard = pad.log.size();

    struct Case {
        Vec2 down, up;
        int pauses, others;
    };
    // Totals carry over from case to case, so the 1 for Pause in the later rows is the first tap
    // still being counted. Lifting over Other in the second row clicks neither button.
    const Case cases[] = {
        {{960, 160}, {962, 158}, 1, 0},  // a tap on Pause
        {{960, 160}, {160, 160}, 1, 0},  // landed on Pause, lifted on Other: nothing
        {{540, 900}, {540, 900}, 1, 0},  // the open field: the joystick does not hear it
        {{160, 160}, {160, 160}, 1, 1},  // Other
    };
    for (const Case& c : cases) {
        // Down and up are both queued before one frame, so each second-finger tap is also shorter
        // than a frame.
        rig.input.InjectSecondDown(c.down);
        rig.input.InjectSecondUp(c.up);
        rig.Frame();
        EXPECT_EQ(front, c.pauses) << c.down.x << "," << c.down.y;
        EXPECT_EQ(back, c.others) << c.down.x << "," << c.down.y;
    }
    EXPECT_EQ(pad.log.size(), heard);
    EXPECT_EQ(rig.ui.PressedObject(), &field);
    EXPECT_TRUE(rig.ui.Dragging());
    rig.Up({600, 1500});
    // rfind with position 0 returns 0 only if the text starts with "end". The first finger's drag
    // therefore still finishes properly after the taps.
    EXPECT_EQ(pad.log.back().rfind("end", 0), 0u);
    EXPECT_EQ(front, 1);
}

}  // namespace
