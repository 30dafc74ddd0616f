// Buttons: scene-bound and code-added listeners, what RemoveAllListeners
// keeps, Click versus presses on a non-interactable button, clones, and the
// colours of the target graphic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "support/ui_rig.h"

using engine::Button;
using engine::ButtonHandlers;
using engine::Ref;
using engine::SceneObject;
using test::UiRig;

namespace {

// Points at the running fixture's calls list. The handlers registered in SetUp capture nothing, so
// this global is how Menu's methods reach the test. Open and Pick use it unchecked, so they may
// run only between SetUp and TearDown.
std::vector<std::string>* g_calls = nullptr;

// Stands in for a game script with public button handlers.
class Menu : public engine::Component {
    HF_COMPONENT(Menu)
public:
    std::string name = "menu";
    void Fields(engine::FieldVisitor& f) override { f("name", name); }
    void Open() { g_calls->push_back(name + ".Open"); }
    void Pick(std::string_view which) { g_calls->push_back(name + ".Pick(" + std::string(which) + ")"); }
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = &calls;
        // Registration is by component type name plus method name, and a bound entry stores just
        // the method name. The cast to Menu holds only because the string "Menu" is used for that
        // class; registering another class under that name would make it invalid.
        ButtonHandlers::Register("Menu", "Open", [](engine::Component& c) { static_cast<Menu&>(c).Open(); });
        ButtonHandlers::RegisterWithArgument("Menu", "Pick", [](engine::Component& c, std::string_view arg) {
            static_cast<Menu&>(c).Pick(arg);
        });
    }
    void TearDown() override { g_calls = nullptr; }

    // A menu object and a button on a canvas, the button bound to Menu.Open.
    Button& Bound(SceneObject& canvas, Menu& menu) {
        // The rectangle is x, y, width, height, so the button covers x 100 to 300 and y 100 to
        // 200, and the taps at (150, 150) land on it. The null last argument means no click
        // counter, so calls records just what the test binds or adds.
        Button& b = UiRig::ButtonAt(canvas, "Play", {100, 100, 200, 100}, nullptr);
        // The third value is the argument text. It stays empty here because Open was registered
        // without an argument.
        b.onClick.bound.push_back({Ref<engine::Object>(&menu), "Open", ""});
        return b;
    }

    // Declared before rig and therefore destroyed after it, so listeners that captured this never
    // outlive the list they write to.
    std::vector<std::string> calls;
    UiRig rig;
};

TEST_F(ButtonTest, ClickRunsSceneBoundListenersFirstThenCodeAddedInOrder) {
    SceneObject& canvas = rig.Canvas();
    Menu& menu = rig.scene.Create("Menu").Add<Menu>();
    Button& b = Bound(canvas, menu);
    b.AddListener([this] { calls.push_back("code 1"); });
    // Bound after "code 1" was added, yet expected before it: the whole bound list runs first,
    // then the whole code list, each in its own order. Insertion order across the two lists does
    // not matter.
    b.onClick.bound.push_back({Ref<engine::Object>(&menu), "Pick", "3"});
    b.AddListener([this] { calls.push_back("code 2"); });
    b.Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"menu.Open", "menu.Pick(3)", "code 1", "code 2"}));
}

TEST_F(ButtonTest, RemoveAllListenersKeepsTheSceneBoundOnes) {
    SceneObject& canvas = rig.Canvas();
    Menu& menu = rig.scene.Create("Menu").Add<Menu>();
    Button& b = Bound(canvas, menu);
    b.AddListener([this] { calls.push_back("code"); });
    b.RemoveAllListeners();
    EXPECT_EQ(b.onClick.AddedCount(), 0u);
    EXPECT_EQ(b.onClick.bound.size(), 1u);
    // A real tap rather than Click, so this also shows that the surviving bound entry is still
    // reached through pointer input.
    rig.Tap({150, 150});
    EXPECT_EQ(calls, (std::vector<std::string>{"menu.Open"}));
}

TEST_F(ButtonTest, NonInteractableIgnoresPressesButClickFromCodeStillRuns) {
    SceneObject& canvas = rig.Canvas();
    Menu& menu = rig.scene.Create("Menu").Add<Menu>();
    Button& b = Bound(canvas, menu);
    b.SetInteractable(false);
    rig.Tap({150, 150});
    EXPECT_TRUE(calls.empty());
    b.Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"menu.Open"}));
    b.SetInteractable(true);
    rig.Tap({150, 150});
    // Two in all: one from Click while not interactable and one from this last tap. The first tap
    // added nothing.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ButtonTest, ACloneCallsTheCloneOfItsTargetAndOutsideTargetsStay) {
    Menu& outside = rig.scene.Create("Outside").Add<Menu>();
    outside.name = "outside";
    SceneObject& t = rig.scene.CreateTemplate("Card");
    t.Add<engine::Canvas>();
    Menu& inner = t.Add<Menu>();
    inner.name = "template";
    SceneObject& face = rig.scene.CreateChild(t, "Face");
    Button& b = face.Add<Button>();
    // One target lives inside the template and one outside it. Cloning has to redirect the first
    // to the matching component in the copy and leave the second as it is.
    b.onClick.bound.push_back({Ref<engine::Object>(&inner), "Open", ""});
    b.onClick.bound.push_back({Ref<engine::Object>(&outside), "Pick", "x"});

    SceneObject& copy = rig.scene.Clone(t);
    // Renamed after the clone is made, so "clone.Open" can only come from the copy's own Menu. A
    // binding still aimed at the template would record "template.Open".
    copy.Get<Menu>()->name = "clone";
    Button* cb = copy.FindChild("Face")->Get<Button>();
    // An ASSERT, because the next check indexes the list and must not run if the bindings were not
    // copied.
    ASSERT_EQ(cb->onClick.bound.size(), 2u);
    EXPECT_EQ(cb->onClick.bound[0].target.Get(), copy.Get<Menu>());
    cb->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"clone.Open", "outside.Pick(x)"}));
}

TEST_F(ButtonTest, SceneObjectsCanBeSwitchedOnAndOffByName) {
    SceneObject& canvas = rig.Canvas();
    SceneObject& panel = rig.scene.Create("Panel");
    Button& close = UiRig::ButtonAt(canvas, "Close", {0, 0, 100, 100}, nullptr);
    // The target is the scene object itself, not a component, and this fixture registers no
    // handler for SetActive. The wanted state travels as the text "false" or "true".
    close.onClick.bound.push_back({Ref<engine::Object>(&panel), "SetActive", "false"});
    close.Click();
    EXPECT_FALSE(panel.ActiveSelf());
    // Editing the entry in place is enough: the argument is read when the click runs, not when the
    // entry was bound.
    close.onClick.bound[0].argument = "true";
    close.Click();
    EXPECT_TRUE(panel.ActiveSelf());
}

TEST_F(ButtonTest, AMissingHandlerOrTargetIsLoggedNotFatal) {
    SceneObject& canvas = rig.Canvas();
    Menu& menu = rig.scene.Create("Menu").Add<Menu>();
    Button& b = Bound(canvas, menu);
    // Both inserts go to the front, so the final order is the empty target, then NoSuchMethod,
    // then the valid Open. The valid entry being last is what proves that the failing ones do not
    // stop the loop.
    b.onClick.bound.insert(b.onClick.bound.begin(), {Ref<engine::Object>(&menu), "NoSuchMethod", ""});
    b.onClick.bound.insert(b.onClick.bound.begin(), {Ref<engine::Object>(), "Open", ""});
    std::vector<std::string> errors;
    // The sink captures errors by reference, so it has to be removed before that vector goes out
    // of scope. Each line arrives as a view and is copied into a string to outlast the call.
    const int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    // Keeps the expected error out of the test output. It is switched back on right after the
    // click so that later tests print normally.
    engine::Log::SetStderr(false);
    b.Click();
    engine::Log::SetStderr(true);
    engine::Log::RemoveSink(sink);
    EXPECT_EQ(calls, (std::vector<std::string>{"menu.Open"}));  // the rest still run
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Menu.NoSuchMethod"), std::string::npos) << errors[0];
    EXPECT_TRUE(ButtonHandlers::Has("Menu", "Open"));
    EXPECT_FALSE(ButtonHandlers::Has("Menu", "NoSuchMethod"));
}

TEST_F(ButtonTest, TargetGraphicIsTintedByState) {
    SceneObject& canvas = rig.Canvas();
    int clicks = 0;
    Button& b = UiRig::ButtonAt(canvas, "Play", {100, 100, 200, 100}, &clicks);
    engine::Image& image = *b.Owner().Get<engine::Image>();  // no target set: the object's own image
    image.color = {1, 0.5f, 0, 1};
    rig.Frame();
    // The normal tint leaves the image's own colour unchanged. Tint and color are separate values,
    // and DrawColor is the result of the two together.
    EXPECT_EQ(image.DrawColor(), (engine::Color{1, 0.5f, 0, 1}));

    rig.Down({150, 150});
    EXPECT_TRUE(b.IsPressed());
    EXPECT_EQ(image.Tint(), b.pressedColor);
    rig.MoveTo({500, 500});  // slid off: the pressed look goes
    EXPECT_FALSE(b.IsPressed());
    EXPECT_EQ(image.Tint(), b.normalColor);
    rig.MoveTo({160, 160});
    EXPECT_TRUE(b.IsPressed());
    rig.Up({160, 160});
    EXPECT_EQ(image.Tint(), b.normalColor);
    EXPECT_EQ(clicks, 1);  // slid off and back on: released inside, a click

    // Unlike a write to the interactable field, the setter changes the tint at once; no frame runs
    // before the check.
    b.SetInteractable(false);
    EXPECT_EQ(image.Tint(), b.disabledColor);
    EXPECT_EQ(image.color, (engine::Color{1, 0.5f, 0, 1}));  // the game's own colour is kept
}

TEST_F(ButtonTest, AStateSetAsAFieldShowsAtTheNextFrameHoweverTheButtonCameToBe) {
    // Each way a button comes to be looked at: made on an active object,
    // switched off and on again, on an object that was inactive and woke.
    enum class Way { Made, ReEnabled, Woken };
    for (const Way way : {Way::Made, Way::ReEnabled, Way::Woken}) {
        // A fresh rig for each way, so nothing enabled or drawn in one round can affect the next.
        UiRig local;
        SceneObject& canvas = local.Canvas();
        Button& b = UiRig::ButtonAt(canvas, "Play", {100, 100, 200, 100}, nullptr);
        engine::Image& image = *b.Owner().Get<engine::Image>();
        if (way == Way::ReEnabled) {
            b.SetEnabled(false);
            // The frame in between makes the disabled state last through an update, so this is not
            // just an off and on within one frame.
            local.Frame();
            b.SetEnabled(true);
        }
        if (way == Way::Woken) {
            b.Owner().SetActive(false);
            local.Frame();
            b.Owner().SetActive(true);
        }
        b.interactable = false;  // the field, not SetInteractable: no tint yet
        local.Frame();
        EXPECT_EQ(image.Tint(), b.disabledColor) << static_cast<int>(way);
    }
}

TEST_F(ButtonTest, ButtonsSharingAGraphicTintItInTreeOrderNotTheOrderTheyWereEnabled) {
    SceneObject& canvas = rig.Canvas();
    Button& outer = UiRig::ButtonAt(canvas, "Outer", {100, 100, 400, 400}, nullptr);
    Button& inner = UiRig::ButtonAt(outer.Owner(), "Inner", {10, 10, 100, 100}, nullptr);
    engine::Image& shared = *outer.Owner().Get<engine::Image>();
    // Both buttons now drive one image, so whichever applies its tint last in a frame decides what
    // is seen.
    inner.targetGraphic = &shared;
    // The outer one enabled last, yet the inner one (its child) is met later.
    outer.SetEnabled(false);
    rig.Frame();
    // If buttons were visited in the order they were enabled, outer would now come last and its
    // normal colour would win. Tree order visits the parent before the child, so the inner
    // button's disabled colour must remain.
    outer.SetEnabled(true);
    inner.interactable = false;
    rig.Frame();
    EXPECT_EQ(shared.Tint(), inner.disabledColor);
}

}  // namespace
