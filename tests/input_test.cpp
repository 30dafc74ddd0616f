// Input: the frame snapshot (pressed / released / held), keys, window events,
// and the SDL events of windowed play mapped into canvas pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/canvas.h"

using engine::Input;
using engine::PointerSample;
using engine::Vec2;

namespace {

// One frame's pointer readings as a single value, so that a test row can state everything expected
// after a step. position goes on holding the last known place when nothing is pressed.
struct PointerState {
    bool held, pressed, released;
    Vec2 position;
};

PointerState Read(const Input& in) {
    return {in.PointerHeld(), in.PointerPressed(), in.PointerReleased(), in.PointerPosition()};
}

// Compares field by field with EXPECT rather than ASSERT, so one wrong step reports every field
// that differs and the steps after it still run. The text in when names the step in the failure
// output.
void ExpectState(const Input& in, const PointerState& want, const std::string& when) {
    const PointerState got = Read(in);
    EXPECT_EQ(got.held, want.held) << when;
    EXPECT_EQ(got.pressed, want.pressed) << when;
    EXPECT_EQ(got.released, want.released) << when;
    EXPECT_EQ(got.position, want.position) << when;
}

// The rows run in order on one Input, so each expected state builds on the steps above it: "held"
// has no event of its own and is still held only because "down" came before. Moving or removing a
// row changes what the later ones should expect.
TEST(Input, PointerPressedAndReleasedLastOneFrame) {
    engine::Scene scene;
    Input in;
    const engine::SystemHandle inSystem = scene.AddSystem(in);
    struct Step {
        const char* what;
        std::function<void()> inject;
        PointerState after;
    };
    const Step steps[] = {
        {"nothing yet", [] {}, {false, false, false, {0, 0}}},
        {"down",
         [&] {
             // Held and pressed both turn true in the first frame. The row after it shows pressed
             // falling back to false while held stays.
             in.InjectPointerDown({100, 200});
         },
         {true, true, false, {100, 200}}},
        {"held", [] {}, {true, false, false, {100, 200}}},
        {"moved",
         [&] {
             in.InjectPointerMove({130, 240});
         },
         {true, false, false, {130, 240}}},
        {"up", [&] { in.InjectPointerUp(); }, {false, false, true, {130, 240}}},
        {"after up", [] {}, {false, false, false, {130, 240}}},
        {"tap within a frame",
         [&] {
             // Down and up arrive before the same snapshot. Pressed and released are then both
             // true while held is false, so code that looks only at held would miss such a tap.
             in.InjectPointerDown({5, 6});
             in.InjectPointerUp({5, 6});
         },
         {false, true, true, {5, 6}}},
        {"stray up",
         [&] {
             // With nothing pressed, an up is dropped whole: released stays false and the position
             // stays {5, 6} instead of jumping to {9, 9}.
             in.InjectPointerUp({9, 9});
         },
         {false, false, false, {5, 6}}},
    };
    for (const Step& s : steps) {
        // The events go in before the frame runs, because the snapshot is taken as the frame
        // begins and picks up what was queued until then.
        s.inject();
        scene.RunFrame(0.02);
        ExpectState(in, s.after, s.what);
    }
    // in was declared after scene and is destroyed before it, so it is taken out of the scene
    // while both still exist.
    scene.RemoveSystem(in);
}

// No scene here: Snapshot() is called directly, and each call stands for the start of one frame.
// Between two calls every reading must stay the same, whatever has been injected.
TEST(Input, InjectionDuringAFrameShowsInTheNextSnapshot) {
    Input in;
    in.InjectPointerDown({10, 10});
    EXPECT_FALSE(in.PointerHeld());  // nothing changes until the snapshot
    in.Snapshot();
    EXPECT_TRUE(in.PointerPressed());
    EXPECT_EQ(in.PointerPressPosition(), (Vec2{10, 10}));
    in.InjectPointerMove({40, 50});
    // The move to {40, 50} is queued but not yet visible, so code running later in the same frame
    // still sees the position it saw at the start.
    EXPECT_EQ(in.PointerPosition(), (Vec2{10, 10}));
    in.Snapshot();
    // The delta is the distance between two snapshots: {40, 50} minus {10, 10} gives {30, 40}.
    EXPECT_EQ(in.PointerDelta(), (Vec2{30, 40}));
    EXPECT_FALSE(in.PointerPressed());
}

// Several callers may ask for BeginFrame in one scene frame, and only the first may take a
// snapshot. Otherwise a press could be cleared before the game code of that frame had read it.
TEST(Input, SnapshotIsTakenOncePerSceneFrame) {
    engine::Scene scene;
    Input in;
    const engine::SystemHandle inSystem2 = scene.AddSystem(in);
    in.InjectPointerDown({1, 1});
    scene.RunFrame(0.02);
    // Queued between frames to make a second snapshot detectable: if the BeginFrame below took
    // one, it would apply this up, and both held and pressed would turn false.
    in.InjectPointerUp({1, 1});
    in.BeginFrame(scene);  // the same frame again (as the UI does): no new snapshot
    EXPECT_TRUE(in.PointerHeld());
    EXPECT_TRUE(in.PointerPressed());
    // The scene has moved on to a new frame, so the waiting up is applied now.
    scene.RunFrame(0.02);
    EXPECT_TRUE(in.PointerReleased());
    scene.RemoveSystem(in);
}

// The samples keep what the frame flags cannot: the order of events inside one frame. A run of
// moves shrinks to its last position, but a down or an up is kept and ends the run, so a move is
// not merged across a press or a release.
TEST(Input, SamplesKeepTheOrderAndCollapseMoves) {
    Input in;
    in.InjectPointerDown({0, 0});
    in.InjectPointerMove({1, 0});
    in.InjectPointerMove({2, 0});
    in.InjectPointerUp({3, 0});
    in.InjectPointerDown({7, 7});
    in.Snapshot();
    using K = PointerSample::Kind;
    const auto& s = in.PointerSamples();
    // The release elsewhere moves the pointer there first; that move joins the others.
    ASSERT_EQ(s.size(), 4u);
    // Five injected events give four samples. The moves to {1, 0} and {2, 0} and the implied move
    // to {3, 0} become one Move at {3, 0}, followed by the Up at that same place and the second
    // Down at {7, 7}.
    const std::pair<K, Vec2> want[] = {
        {K::Down, {0, 0}}, {K::Move, {3, 0}}, {K::Up, {3, 0}}, {K::Down, {7, 7}}};
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].kind, want[i].first) << i;
        EXPECT_EQ(s[i].position, want[i].second) << i;
    }
    EXPECT_TRUE(in.PointerHeld());  // the second press is still down
}

// Key names match without regard to case, and keys follow the pointer's pattern: down and up are
// edges lasting one snapshot, held is the state between them.
TEST(Input, KeysByNameInAnyCase) {
    Input in;
    in.InjectKey("Escape", true);
    in.Snapshot();
    EXPECT_TRUE(in.KeyDown("escape"));
    EXPECT_TRUE(in.KeyHeld("ESCAPE"));
    EXPECT_FALSE(in.KeyUp("Escape"));
    // A snapshot with no new events clears the down edge and leaves the key held.
    in.Snapshot();
    EXPECT_FALSE(in.KeyDown("Escape"));
    EXPECT_TRUE(in.KeyHeld("Escape"));
    in.InjectKey("Escape", false);
    in.InjectKey("Space", true);
    in.InjectKey("Space", false);  // a press shorter than a frame
    in.Snapshot();
    EXPECT_TRUE(in.KeyUp("Escape"));
    EXPECT_FALSE(in.KeyHeld("Escape"));
    // Both edges are reported for the short press although the key is no longer held, so a quick
    // tap on a slow frame is still noticed.
    EXPECT_TRUE(in.KeyDown("Space"));
    EXPECT_TRUE(in.KeyUp("Space"));
    EXPECT_FALSE(in.KeyHeld("Space"));
}

// A quit request is latched and stays true in later snapshots, while a resize is an edge that
// clears at the next one.
TEST(Input, QuitStaysAndResizeLastsAFrame) {
    Input in;
    in.InjectResize(800, 600);
    in.InjectQuit();
    in.Snapshot();
    EXPECT_TRUE(in.QuitRequested());
    EXPECT_TRUE(in.Resized());
    EXPECT_EQ(in.WindowSize(), (Vec2{800, 600}));
    in.Snapshot();
    EXPECT_TRUE(in.QuitRequested());
    EXPECT_FALSE(in.Resized());
}

// ---------------------------------------------------------------- SDL

SDL_Event Mouse(uint32_t type, int x, int y, uint8_t button = SDL_BUTTON_LEFT, uint32_t which = 0) {
    // Zeroing the whole event leaves defined values in the fields a test doesn't set.
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the coordinates must be written to the member that belongs to the
    // event type: motion for moves, button for presses and releases.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

// SDL gives finger positions as fractions of the window, not pixels. With the window of
// MakeWindowed, (0.5, 0.5) is window pixel (270, 540), which lands on the canvas at (540, 960).
SDL_Event Finger(uint32_t type, SDL_FingerID id, float nx, float ny) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}

SDL_Event Key(uint32_t type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// For a size change a and b carry the new width and height; a focus event leaves them at zero.
SDL_Event WindowEvent(uint8_t which, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

// A 540x1080 window: the 1080x1920 canvas at scale 0.5, with 60-pixel bars above and below.
void MakeWindowed(Input& in) {
    // Finger events are fractions and need the window size to become pixels; the mapping below
    // then takes pixels to the canvas.
    in.SetWindowSize({540, 1080});
    // The mapping is captured by value because the lambda is used long after this function has
    // returned. A window point (x, y) becomes (x / 0.5, (y - 60) / 0.5).
    in.SetMapping([m = engine::CanvasMapping::Fit({540, 1080})](engine::Vec2 p) { return m.ToCanvas(p); });
}

TEST(InputSdl, MouseMapsThroughTheLetterbox) {
    Input in;
    MakeWindowed(in);
    in.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 270, 60));
    in.Snapshot();
    EXPECT_TRUE(in.PointerPressed());
    EXPECT_EQ(in.PointerPosition(), (Vec2{540, 0}));  // the canvas's top edge, centred
    // The opposite corner of the picture: 540 / 0.5 is 1080 and (1020 - 60) / 0.5 is 1920.
    in.HandleSdlEvent(Mouse(SDL_MOUSEMOTION, 540, 1020));
    // The right button's release has its own position, which would map to {0, 1920}. The checks
    // below show that it neither lets go of the pointer nor moves it.
    in.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 0, 1020, SDL_BUTTON_RIGHT));  // not the pointer's button
    in.Snapshot();
    EXPECT_TRUE(in.PointerHeld());
    EXPECT_EQ(in.PointerPosition(), (Vec2{1080, 1920}));
    in.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 540, 1020));
    in.Snapshot();
    EXPECT_TRUE(in.PointerReleased());
}

TEST(InputSdl, FirstFingerIsThePointerAndSynthesizedMouseIsIgnored) {
    Input in;
    MakeWindowed(in);
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    // SDL can send mouse events made from touches, marked with SDL_TOUCH_MOUSEID. The finger event
    // has already been handled, so taking this one too would count the touch twice.
    in.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 8, 0.0f, 0.0f));  // a second finger
    in.Snapshot();
    // Just the first finger's Down is recorded; the copied mouse press and the second finger add
    // no samples.
    EXPECT_EQ(in.PointerSamples().size(), 1u);
    EXPECT_EQ(in.PointerPosition(), (Vec2{540, 960}));
    // Fingers are told apart by id, so lifting 8 leaves the pointer held by 7.
    in.HandleSdlEvent(Finger(SDL_FINGERUP, 8, 0.0f, 0.0f));
    in.Snapshot();
    EXPECT_TRUE(in.PointerHeld());
    in.HandleSdlEvent(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    in.Snapshot();
    EXPECT_TRUE(in.PointerReleased());
}

// If a remaining finger inherited the pointer, it would jump across the screen and a drag would
// continue from the wrong place. So finger 2 stays without effect on the pointer for as long as it
// is down.
TEST(InputSdl, WhenTheFirstFingerLiftsTheOthersDoNotTakeOver) {
    Input in;
    MakeWindowed(in);
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 2, 0.2f, 0.2f));
    in.Snapshot();
    in.HandleSdlEvent(Finger(SDL_FINGERUP, 1, 0.6f, 0.5f));
    in.HandleSdlEvent(Finger(SDL_FINGERMOTION, 2, 0.1f, 0.1f));
    in.Snapshot();
    EXPECT_TRUE(in.PointerReleased());
    EXPECT_FALSE(in.PointerHeld());
    // A further frame with finger 2 alone: its motion must produce no sample at all, not merely
    // leave the pointer unheld.
    in.HandleSdlEvent(Finger(SDL_FINGERMOTION, 2, 0.0f, 0.0f));
    in.Snapshot();
    EXPECT_FALSE(in.PointerHeld());
    EXPECT_TRUE(in.PointerSamples().empty());
    // Once every finger is up, the next one down is the pointer again.
    in.HandleSdlEvent(Finger(SDL_FINGERUP, 2, 0.0f, 0.0f));
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    in.Snapshot();
    EXPECT_TRUE(in.PointerHeld());
}

// The other thumb: while the first finger holds the pointer, a second one
// taps (where it landed and where it lifted); a third is ignored while the
// second is down, and a lost focus forgets a second finger that is down.
TEST(InputSdl, ASecondFingerTapsWhileTheFirstKeepsThePointer) {
    Input in;
    MakeWindowed(in);
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    // Lands at window pixel (135, 270), which is canvas (270, 420). A tap is reported on the lift,
    // so the first snapshot has none yet.
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 2, 0.25f, 0.25f));
    in.Snapshot();
    EXPECT_TRUE(in.Taps().empty());
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 3, 0.75f, 0.75f));  // a third finger
    in.HandleSdlEvent(Finger(SDL_FINGERMOTION, 1, 0.5f, 0.75f));
    in.HandleSdlEvent(Finger(SDL_FINGERMOTION, 2, 0.25f, 0.5f));  // the second's moves move nothing
    in.HandleSdlEvent(Finger(SDL_FINGERUP, 3, 0.75f, 0.75f));
    in.HandleSdlEvent(Finger(SDL_FINGERUP, 2, 0.25f, 0.5f));
    in.Snapshot();
    // One tap, from finger 2. Finger 3 went down and up in the same frame but came while the
    // second place was taken.
    ASSERT_EQ(in.Taps().size(), 1u);
    EXPECT_EQ(in.Taps()[0].down, (Vec2{270, 420}));  // through the 60-pixel bar
    EXPECT_EQ(in.Taps()[0].up, (Vec2{270, 960}));
    EXPECT_TRUE(in.PointerHeld());
    // The first finger moved to window pixel (270, 810), and (810 - 60) / 0.5 is 1500.
    EXPECT_EQ(in.PointerPosition(), (Vec2{540, 1500}));
    // Of all the finger events in that frame, the first finger's move alone reaches the samples;
    // taps are kept in a list of their own.
    ASSERT_EQ(in.PointerSamples().size(), 1u);
    EXPECT_EQ(in.PointerSamples()[0].kind, engine::PointerSample::Kind::Move);
    in.Snapshot();
    EXPECT_TRUE(in.Taps().empty());  // a tap lasts one frame

    // The mouse holds the pointer: a finger is a second one.
    Input mouse;
    MakeWindowed(mouse);
    mouse.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 270, 540));
    mouse.HandleSdlEvent(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.25f));
    mouse.HandleSdlEvent(Finger(SDL_FINGERUP, 5, 0.5f, 0.25f));
    // The finger landed and lifted before this snapshot, and the tap is still reported.
    mouse.Snapshot();
    EXPECT_EQ(mouse.Taps().size(), 1u);
    EXPECT_TRUE(mouse.PointerHeld());

    // Down, the focus goes, then the lift: no tap.
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 4, 0.25f, 0.25f));
    in.Snapshot();
    in.InjectFocusLost();
    // The lift is injected directly. After the lost focus there is no second press left for it to
    // complete.
    in.InjectSecondUp({270, 480});
    in.Snapshot();
    EXPECT_TRUE(in.Taps().empty());
}

TEST(InputSdl, KeysQuitResizeAndLostFocus) {
    Input in;
    MakeWindowed(in);
    in.HandleSdlEvent(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    in.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 270, 540));
    in.Snapshot();
    EXPECT_TRUE(in.KeyDown("Escape"));
    in.HandleSdlEvent(Key(SDL_KEYDOWN, SDLK_ESCAPE, true));  // auto-repeat is not a new press
    in.HandleSdlEvent(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 800));
    in.Snapshot();
    // The key is still held, but the repeated key-down event did not create a second edge.
    EXPECT_FALSE(in.KeyDown("Escape"));
    EXPECT_TRUE(in.Resized());
    EXPECT_EQ(in.WindowSize(), (Vec2{600, 800}));
    // Releases outside the window never arrive: losing focus lets go of everything.
    in.HandleSdlEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    in.HandleSdlEvent(quit);
    in.Snapshot();
    // The lost focus produces ordinary release edges for pointer and key, though no mouse-up or
    // key-up event was sent. Code waiting for a release therefore gets one.
    EXPECT_TRUE(in.PointerReleased());
    EXPECT_FALSE(in.PointerHeld());
    EXPECT_TRUE(in.KeyUp("Escape"));
    EXPECT_FALSE(in.KeyHeld("Escape"));
    EXPECT_TRUE(in.QuitRequested());
}

}  // namespace

// The stick is a level, not an event: one report stays in force over later snapshots until another
// report or a lost focus changes it.
TEST(Input, StickHoldsUntilItMovesAndLosingTheFocusCentresIt) {
    Input in;
    in.Snapshot();
    EXPECT_EQ(in.Stick(), Vec2{});
    in.InjectStick({0.5f, -1.0f});
    EXPECT_EQ(in.Stick(), Vec2{}) << "not before the snapshot";
    in.Snapshot();
    EXPECT_EQ(in.Stick(), (Vec2{0.5f, -1.0f}));
    in.Snapshot();
    EXPECT_EQ(in.Stick(), (Vec2{0.5f, -1.0f})) << "a stick held still stays where it is";
    EXPECT_FALSE(in.FocusLost());

    // A held key is added to show that losing the focus lets go of keys and stick together.
    in.InjectKey("W", true);
    in.InjectFocusLost();
    in.Snapshot();
    EXPECT_TRUE(in.FocusLost());
    EXPECT_EQ(in.Stick(), Vec2{});
    EXPECT_FALSE(in.KeyHeld("W"));
    in.Snapshot();
    EXPECT_FALSE(in.FocusLost()) << "for one frame";
}

// Controller buttons travel in SDL_Event's cbutton member, not in the mouse's button member.
SDL_Event PadButton(uint32_t type, uint8_t button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    return e;
}

TEST(InputSdl, GamepadButtonsReadAsPadKeys) {
    const struct {
        uint8_t button;
        const char* key;
    } cases[] = {{SDL_CONTROLLER_BUTTON_A, "Pad A"},
                 {SDL_CONTROLLER_BUTTON_B, "Pad B"},
                 {SDL_CONTROLLER_BUTTON_START, "Pad Start"},
                 {SDL_CONTROLLER_BUTTON_DPAD_UP, "Pad Up"},
                 {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Pad Left"},
                 {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Pad Right"}};
    for (const auto& c : cases) {
        // A fresh Input for each row keeps a button of one case from affecting the next.
        Input in;
        in.HandleSdlEvent(PadButton(SDL_CONTROLLERBUTTONDOWN, c.button));
        in.Snapshot();
        EXPECT_TRUE(in.KeyDown(c.key)) << c.key;
        in.HandleSdlEvent(PadButton(SDL_CONTROLLERBUTTONUP, c.button));
        in.Snapshot();
        EXPECT_TRUE(in.KeyUp(c.key)) << c.key;
    }
    // A stick of an unknown pad (never announced) is ignored.
    Input in;
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    // The id of a controller for which this Input has received no device-added event.
    axis.caxis.which = 42;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // The largest value SDL reports for an axis, so a centred stick below means the event was
    // ignored and not that the push was too small.
    axis.caxis.value = 32767;
    in.HandleSdlEvent(axis);
    in.Snapshot();
    EXPECT_EQ(in.Stick(), Vec2{});
    EXPECT_FALSE(in.GamepadConnected());
    in.Rumble(1.0f, 0.2);  // no pad: nothing to shake, and no fault
}
