// Module input (floor 2): pointers, keys, gamepads, and what kind of device
// the game runs on. It includes core only.
// Who may include whom: CONVENTIONS.md; tools/check_includes.py checks it.
//
// The player's input as the game sees it during one frame: the primary
// pointer (the first finger down, or the left mouse button) in canvas pixels,
// the taps of a second finger (while the first steers, the other thumb can
// press a button), keys by name, a gamepad's left stick and buttons, and the
// window's quit, resize and focus events.
//
// Events arrive at any time (from SDL in windowed play, injected by tests and
// scripted runs) and are queued; BeginFrame takes them in, so the state stays
// the same for the whole frame. "Pressed" and "released" mean: since the
// previous frame's snapshot. A tap shorter than a frame reads as pressed and
// released in the same frame, with the pointer no longer held.
//
// Canvas pixels: the canvas of canvas.h (1080x1920 stretched to the screen's
// shape), origin top-left, y down.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/scene.h"

union SDL_Event;

namespace engine {

// One change of the primary pointer, as taken in by the last snapshot.
struct PointerSample {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Move;
    Vec2 position;  ///< canvas pixels
};

// A touch of a second finger that went down and lifted again: where it
// landed and where it lifted, in canvas pixels.
struct Tap {
    Vec2 down;
    Vec2 up;
};

class Input : public System {
public:
    SystemPhase Phase() const override { return SystemPhase::Input; }
    // Window pixels to canvas pixels (the renderer's letterboxing).
    using Mapping = std::function<Vec2(Vec2 windowPixels)>;

    Input();
    ~Input() override;  // closes the gamepads it opened
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // ---- the state of this frame
    bool PointerHeld() const { return held_; }
    bool PointerPressed() const { return pressed_; }    // went down since the last frame
    bool PointerReleased() const { return released_; }  // went up since the last frame
    Vec2 PointerPosition() const { return position_; }  ///< canvas pixels
    Vec2 PointerDelta() const { return delta_; }        ///< canvas pixels: movement since the last frame
    Vec2 PointerPressPosition() const { return pressPosition_; }  ///< canvas pixels
    // The pointer's changes since the last frame, in order (the UI replays them).
    const std::vector<PointerSample>& PointerSamples() const { return samples_; }
    // Taps of a second finger completed since the last frame, in order. The
    // primary pointer does not see them (the UI presses the button under each).
    const std::vector<Tap>& Taps() const { return taps_; }

    // Whether the pointer belongs to the UI: while a press lasts (and in the
    // frame it ends), whether it began on a UI element; otherwise whether it
    // hovers over one. World input should skip the pointer when this is true.
    // Set by the UiSystem.
    bool PointerOverUi() const { return overUi_; }
    void SetPointerOverUi(bool over) { overUi_ = over; }

    // Keys by SDL key name ("Escape", "Space", "A", "Left"), any letter case.
    // Gamepad buttons read as keys too: "Pad A", "Pad B", "Pad X", "Pad Y",
    // "Pad Start", "Pad Back", "Pad Up", "Pad Down", "Pad Left", "Pad Right".
    bool KeyHeld(std::string_view name) const;
    bool KeyDown(std::string_view name) const;  // went down since the last frame
    bool KeyUp(std::string_view name) const;    // went up since the last frame

    // The left stick of the gamepad moved last, each axis -1..1, y up; raw
    // (the dead zone is the game's to choose). Zero without a gamepad.
    Vec2 Stick() const { return stick_; }
    bool GamepadConnected() const { return !pads_.empty(); }
    // A short rumble of every connected gamepad, strength 0..1, and in a
    // browser of the phone itself (navigator.vibrate); nothing without either.
    void Rumble(float strength, double seconds);
    // How many rumbles were asked for (whether or not a gamepad is there to feel them).
    int RumblesAsked() const { return rumblesAsked_; }

    bool QuitRequested() const { return quit_; }     // stays set once asked
    bool FocusLost() const { return focusLost_; }    // the window lost the focus since the last frame
    bool Resized() const { return resized_; }        // since the last frame
    Vec2 WindowSize() const { return windowSize_; }  ///< window pixels

    // ---- feeding
    // Code-driven input in canvas pixels (tests, scripted runs).
    void InjectPointerDown(Vec2 canvas);
    void InjectPointerMove(Vec2 canvas);
    void InjectPointerUp(Vec2 canvas);
    void InjectPointerUp();  // where the pointer is
    // A second finger, while the primary pointer does whatever it does.
    void InjectSecondDown(Vec2 canvas);
    void InjectSecondUp(Vec2 canvas);
    void InjectKey(std::string_view name, bool down);
    void InjectQuit();
    void InjectResize(int width, int height);
    void InjectStick(Vec2 stick);
    void InjectFocusLost();

    // Windowed play: the window loop passes every SDL event here.
    void HandleSdlEvent(const SDL_Event& event);
    void SetMapping(Mapping mapping) { mapping_ = std::move(mapping); }
    void SetWindowSize(Vec2 size) { windowSize_ = pendingWindowSize_ = size; }
    Vec2 WindowToCanvas(Vec2 windowPixels) const { return mapping_ ? mapping_(windowPixels) : windowPixels; }

    // Takes in the queued events. Once per scene frame: a second call in the
    // same frame does nothing, so the UI can make sure it sees a fresh snapshot.
    void BeginFrame(Scene& scene) override;
    // The same for code that runs without a scene frame.
    void Snapshot();

    // ---- recording and replaying
    // One queued change, as it came in: positions in canvas pixels (window
    // sizes in window pixels), keys by their normalised name.
    struct Event {
        enum class Kind {
            PointerDown,
            PointerMove,
            PointerUp,
            KeyDown,
            KeyUp,
            Quit,
            Resize,
            LostFocus,
            Stick,
            SecondDown,
            SecondUp
        };
        Kind kind;
        Vec2 position;
        std::string key;
    };
    // Told of every event as a snapshot takes it in, so a recorder writes
    // down what each frame got, whatever fed the queue and in which order
    // the systems run.
    void SetEventListener(std::function<void(const Event&)> listener) { listener_ = std::move(listener); }
    // Queues a recorded event as if it had just come in.
    void InjectEvent(const Event& e) { Push(e); }

private:
    static std::string KeyName(std::string_view name);
    void Push(Event e) { queue_.push_back(std::move(e)); }
    std::function<void(const Event&)> listener_;
    void FingerEvent(uint32_t type, int64_t finger, float nx, float ny);
    void PadEvent(const SDL_Event& event);

    Mapping mapping_;
    std::vector<Event> queue_;
    std::optional<uint64_t> lastFrame_;

    // what the next snapshot starts from
    bool pendingHeld_ = false;
    Vec2 pendingPosition_;
    std::optional<Vec2> pendingSecond_;  // where the second finger went down
    Vec2 pendingWindowSize_{1080.0f, 1920.0f};
    std::unordered_set<std::string> pendingKeys_;
    int rumblesAsked_ = 0;

    // the snapshot
    bool held_ = false;
    bool pressed_ = false;
    bool released_ = false;
    Vec2 position_;
    Vec2 delta_;
    Vec2 pressPosition_;
    std::vector<PointerSample> samples_;
    std::vector<Tap> taps_;
    bool overUi_ = false;
    std::unordered_set<std::string> keys_;
    std::unordered_set<std::string> keysDown_;
    std::unordered_set<std::string> keysUp_;
    bool quit_ = false;
    bool resized_ = false;
    bool focusLost_ = false;
    Vec2 pendingStick_;
    Vec2 stick_;
    Vec2 windowSize_{1080.0f, 1920.0f};

    // SDL: which finger is the primary pointer, which one the second (a
    // third and more are ignored), and whether the mouse holds the pointer
    std::optional<int64_t> finger_;
    std::optional<int64_t> secondFinger_;
    bool mouseHolds_ = false;
    // SDL: the open game controllers, by joystick instance id
    struct Pad {
        int32_t id;
        void* controller;  // SDL_GameController
    };
    std::vector<Pad> pads_;
};

}  // namespace engine
