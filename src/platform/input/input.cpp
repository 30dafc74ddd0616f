/*
 * Turns SDL events and injected ones into one steady picture of the input for each frame. Both
 * kinds of feeder end in Push, which only queues; Snapshot then plays the queue in order onto the
 * pending fields and copies those to the fields the getters read. The SDL side also tracks which
 * finger or mouse button owns the pointer and which pads are open, and updates that as events
 * arrive, ahead of the snapshot. The window size is updated on arrival too, since later finger
 * events are scaled by it.
 */
#include "platform/input/input.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

// "Pad A", "Pad Up", ...: gamepad buttons in the same name space as keys.
const char* PadButtonName(uint8_t button) {
    // Names are in lower case because KeyName turns a query such as "Pad A" into "pad a". PadEvent
    // queues them without passing them through KeyName, so a capital here would never be matched.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "pad a";
        case SDL_CONTROLLER_BUTTON_B:
            return "pad b";
        case SDL_CONTROLLER_BUTTON_X:
            return "pad x";
        case SDL_CONTROLLER_BUTTON_Y:
            return "pad y";
        case SDL_CONTROLLER_BUTTON_START:
            return "pad start";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "pad back";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "pad up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "pad down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "pad left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "pad right";
        // Buttons without a name, such as the shoulders, give null, which PadEvent has to check
        // before it makes a string of it.
        default:
            return nullptr;
    }
}

// The 16-bit range is lopsided, so each side has its own divisor: -32768 gives exactly -1 and
// 32767 exactly 1.
float AxisValue(int16_t raw) {
    return raw < 0 ? raw / 32768.0f : raw / 32767.0f;
}

}  // namespace

Input::Input() = default;

Input::~Input() {
    // Each entry stands for one open, as PadEvent closes a repeated open at once, so one close per
    // entry balances SDL's count.
    for (const Pad& pad : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
}

void Input::Rumble(float strength, double seconds) {
    ++rumblesAsked_;
    // Clamped first, because converting a float beyond the range of uint16_t is undefined.
    // Strength 0.5 for 0.25 seconds becomes level 32767 on both motors for 250 ms; a negative
    // duration counts as zero.
    const float s = strength < 0.0f ? 0.0f : strength > 1.0f ? 1.0f : strength;
    const auto level = static_cast<uint16_t>(s * 65535.0f);
    const auto ms = static_cast<uint32_t>(seconds > 0.0 ? seconds * 1000.0 : 0.0);
    for (const Pad& pad : pads_)
        SDL_GameControllerRumble(static_cast<SDL_GameController*>(pad.controller), level, level, ms);
#ifdef __EMSCRIPTEN__
    // A phone's own motor, where the browser offers one (it has no strength).
    // The script inside is JavaScript, which clang-format would break.
    // clang-format off
    if (ms > 0 && level > 0) {
        // The browser call takes no strength, so a level of zero would still buzz if it were let
        // through to here.
        EM_ASM({ if (navigator.vibrate) navigator.vibrate($0); }, ms);
    }
    // clang-format on
#endif
}

std::string Input::KeyName(std::string_view name) {
    std::string out(name);
    // The cast matters for key names with non-ASCII letters: std::tolower is undefined for
    // negative values other than EOF, and such bytes are negative where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A key pressed and released within one frame shows in KeyDown and KeyUp but not here, so code
// that polls only this misses short taps.
bool Input::KeyHeld(std::string_view name) const {
    return keys_.contains(KeyName(name));
}
bool Input::KeyDown(std::string_view name) const {
    return keysDown_.contains(KeyName(name));
}
bool Input::KeyUp(std::string_view name) const {
    return keysUp_.contains(KeyName(name));
}

void Input::InjectPointerDown(Vec2 canvas) {
    Push({Event::Kind::PointerDown, canvas, {}});
}
void Input::InjectPointerMove(Vec2 canvas) {
    Push({Event::Kind::PointerMove, canvas, {}});
}
void Input::InjectPointerUp(Vec2 canvas) {
    Push({Event::Kind::PointerUp, canvas, {}});
}

void Input::InjectPointerUp() {
    // Where the pointer will be once the queue is taken in.
    Vec2 at = pendingPosition_;
    // The last queued pointer event wins: with a press at (10, 20) and a move to (30, 40) still
    // waiting, the release lands at (30, 40). Second-finger events carry positions too, but must
    // not count.
    for (const Event& e : queue_)
        if (e.kind == Event::Kind::PointerDown || e.kind == Event::Kind::PointerMove ||
            e.kind == Event::Kind::PointerUp)
            at = e.position;
    InjectPointerUp(at);
}

void Input::InjectSecondDown(Vec2 canvas) {
    Push({Event::Kind::SecondDown, canvas, {}});
}
void Input::InjectSecondUp(Vec2 canvas) {
    Push({Event::Kind::SecondUp, canvas, {}});
}

void Input::InjectKey(std::string_view name, bool down) {
    Push({down ? Event::Kind::KeyDown : Event::Kind::KeyUp, {}, KeyName(name)});
}

void Input::InjectQuit() {
    Push({Event::Kind::Quit, {}, {}});
}

void Input::InjectResize(int width, int height) {
    // The size travels in the event's position field, in window pixels, and is not mapped to the
    // canvas.
    Push({Event::Kind::Resize, {static_cast<float>(width), static_cast<float>(height)}, {}});
}

void Input::InjectStick(Vec2 stick) {
    Push({Event::Kind::Stick, stick, {}});
}

void Input::InjectFocusLost() {
    Push({Event::Kind::LostFocus, {}, {}});
}

void Input::BeginFrame(Scene& scene) {
    const uint64_t frame = scene.Time().frame;
    // lastFrame_ starts out empty rather than zero, so a first frame numbered 0 is still taken in.
    if (lastFrame_ == frame) return;
    lastFrame_ = frame;
    Snapshot();
}

void Input::Snapshot() {
    // Kept for the delta, which is the net movement: going from x 100 to 140 and back to 130 gives
    // 30.
    const Vec2 before = position_;
    // These last a single frame. quit_ and pressPosition_ are left out on purpose of the reset: a
    // quit request sticks, and the last press position outlives its release.
    pressed_ = released_ = resized_ = focusLost_ = false;
    samples_.clear();
    taps_.clear();
    keysDown_.clear();
    keysUp_.clear();

    auto sample = [this](PointerSample::Kind kind, Vec2 at) {
        // Runs of moves collapse into one: only where the pointer ends up matters.
        if (kind == PointerSample::Kind::Move && !samples_.empty() &&
            samples_.back().kind == PointerSample::Kind::Move) {
            samples_.back().position = at;
            return;
        }
        samples_.push_back({kind, at});
    };
    // A normal release, a lost one and a loss of focus all end the press through here, which keeps
    // the held flag, released_ and the Up sample in step.
    auto up = [&](Vec2 at) {
        pendingHeld_ = false;
        pendingPosition_ = at;
        released_ = true;
        sample(PointerSample::Kind::Up, at);
    };

    for (Event& e : queue_) {
        // The listener hears each event before the switch judges it, even one that is then
        // ignored. It must not queue events itself: growing queue_ would invalidate this loop's
        // iterators.
        if (listener_) listener_(e);
        switch (e.kind) {
            case Event::Kind::PointerDown:
                if (pendingHeld_) up(pendingPosition_);  // a lost release: end the old press first
                pendingHeld_ = true;
                pendingPosition_ = pressPosition_ = e.position;
                pressed_ = true;
                sample(PointerSample::Kind::Down, e.position);
                break;
            case Event::Kind::PointerMove:
                if (e.position == pendingPosition_) break;
                pendingPosition_ = e.position;
                sample(PointerSample::Kind::Move, e.position);
                break;
            case Event::Kind::PointerUp:
                // A release with no press to end is dropped, for instance when a loss of focus has
                // already ended it.
                if (!pendingHeld_) break;
                // A release away from the last known spot first adds a Move, so a reader of the
                // samples sees the pointer travel before it lifts: down at (10, 10) and up at (50,
                // 10) reads as Down, Move, Up.
                if (e.position != pendingPosition_) sample(PointerSample::Kind::Move, e.position);
                up(e.position);
                break;
            case Event::Kind::KeyDown:
                // insert tells whether the key was new, so a second press without a release
                // between them is not reported as another key down.
                if (pendingKeys_.insert(e.key).second) keysDown_.insert(e.key);
                break;
            case Event::Kind::KeyUp:
                if (pendingKeys_.erase(e.key)) keysUp_.insert(e.key);
                break;
            case Event::Kind::Quit:
                quit_ = true;
                break;
            case Event::Kind::Resize:
                pendingWindowSize_ = e.position;
                resized_ = true;
                break;
            case Event::Kind::SecondDown:
                pendingSecond_ = e.position;
                break;
            case Event::Kind::SecondUp:
                // The down may date from an earlier frame; the tap is reported in the frame of the
                // lift. A lift with no stored down makes no tap.
                if (pendingSecond_) taps_.push_back({*pendingSecond_, e.position});
                pendingSecond_.reset();
                break;
            case Event::Kind::LostFocus:
                // Releases that happen outside the window never reach us.
                pendingSecond_.reset();
                if (pendingHeld_) up(pendingPosition_);
                // Must come before the clear below, or held keys would vanish without a KeyUp.
                for (const std::string& k : pendingKeys_) keysUp_.insert(k);
                pendingKeys_.clear();
                pendingStick_ = {};
                focusLost_ = true;
                break;
            case Event::Kind::Stick:
                pendingStick_ = e.position;
                break;
        }
    }
    queue_.clear();

    held_ = pendingHeld_;
    position_ = pendingPosition_;
    delta_ = position_ - before;
    keys_ = pendingKeys_;
    stick_ = pendingStick_;
    windowSize_ = pendingWindowSize_;
}

// ---------------------------------------------------------------- SDL

void Input::FingerEvent(uint32_t type, int64_t finger, float nx, float ny) {
    // SDL gives fingers as fractions of the window: in a 540x960 window, (0.5, 0.25) is window
    // pixel (270, 240), which the mapping then takes to the canvas.
    const Vec2 at = WindowToCanvas({nx * pendingWindowSize_.x, ny * pendingWindowSize_.y});
    // The first finger down is the pointer; the other fingers never take it
    // over, but one of them at a time can tap.
    if (type == SDL_FINGERDOWN) {
        // While the mouse holds the pointer, even the first finger falls through to the
        // second-finger role.
        if (!finger_ && !mouseHolds_) {
            finger_ = finger;
            Push({Event::Kind::PointerDown, at, {}});
        } else if (!secondFinger_ && finger_ != finger) {
            secondFinger_ = finger;
            Push({Event::Kind::SecondDown, at, {}});
        }
    } else if (secondFinger_ == finger) {
        // Only the landing and the lift of the second finger matter for a tap, so its motion is
        // not queued.
        if (type == SDL_FINGERUP) {
            secondFinger_.reset();
            Push({Event::Kind::SecondUp, at, {}});
        }
    } else if (finger_ == finger) {
        if (type == SDL_FINGERMOTION) {
            Push({Event::Kind::PointerMove, at, {}});
        } else {
            // A second finger still down is not promoted; the next new finger to land becomes the
            // pointer.
            finger_.reset();
            Push({Event::Kind::PointerUp, at, {}});
        }
    }
}

void Input::HandleSdlEvent(const SDL_Event& event) {
    auto mouseAt = [this](int x, int y) {
        return WindowToCanvas({static_cast<float>(x), static_cast<float>(y)});
    };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touches also arrive as synthesized mouse events; the finger events carry them.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
            // The pointer has one owner at a time, so a click during a touch is ignored, and its
            // release with it, as mouseHolds_ stays false.
            if (finger_ || mouseHolds_) return;
            mouseHolds_ = true;
            Push({Event::Kind::PointerDown, mouseAt(event.button.x, event.button.y), {}});
            return;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
            if (!mouseHolds_) return;
            mouseHolds_ = false;
            Push({Event::Kind::PointerUp, mouseAt(event.button.x, event.button.y), {}});
            return;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || finger_) return;
            Push({Event::Kind::PointerMove, mouseAt(event.motion.x, event.motion.y), {}});
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            FingerEvent(event.type, static_cast<int64_t>(event.tfinger.fingerId), event.tfinger.x,
                        event.tfinger.y);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key keeps sending repeats, which are not new presses.
            if (event.key.repeat) return;
            const char* name = SDL_GetKeyName(event.key.keysym.sym);
            // SDL gives an empty name for a key it has no name for.
            if (!name || !*name) return;
            Push({event.type == SDL_KEYDOWN ? Event::Kind::KeyDown : Event::Kind::KeyUp, {}, KeyName(name)});
            return;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            PadEvent(event);
            return;
        case SDL_QUIT:
            Push({Event::Kind::Quit, {}, {}});
            return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // Finger positions come normalized to the window: keep its size at hand.
                pendingWindowSize_ = {static_cast<float>(event.window.data1),
                                      static_cast<float>(event.window.data2)};
                Push({Event::Kind::Resize, pendingWindowSize_, {}});
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // With the owners forgotten, a late motion or lift of an old finger matches
                // neither slot and is ignored.
                finger_.reset();
                secondFinger_.reset();
                mouseHolds_ = false;
                Push({Event::Kind::LostFocus, {}, {}});
            }
            return;
        default:
            return;
    }
}

// Gamepads come and go while the game runs; the stick follows the pad that
// moved last, and a pad that goes away lets go of its buttons and its stick.
void Input::PadEvent(const SDL_Event& event) {
    auto find = [this](int32_t id) {
        return std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
    };
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // Here "which" is a device index; in the other pad events it is the joystick instance
            // id, the one stored in pads_.
            SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which);
            if (!pad) return;
            const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (find(id) != pads_.end()) {
                SDL_GameControllerClose(pad);  // already open: SDL counts opens
                return;
            }
            pads_.push_back({id, pad});
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const auto it = find(event.cdevice.which);
            if (it == pads_.end()) return;
            SDL_GameControllerClose(static_cast<SDL_GameController*>(it->controller));
            pads_.erase(it);
            Push({Event::Kind::Stick, {}, {}});
            for (uint8_t b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
                if (const char* name = PadButtonName(b); name && pendingKeys_.contains(name))
                    Push({Event::Kind::KeyUp, {}, name});
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const auto it = find(event.caxis.which);
            if (it == pads_.end()) return;
            if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX &&
                event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
                return;
            auto* pad = static_cast<SDL_GameController*>(it->controller);
            // An event reports one axis, so both are read to queue a whole stick position. SDL's y
            // points down and is negated: fully up, raw -32768, becomes 1.
            const Vec2 stick{AxisValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)),
                             -AxisValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY))};
            Push({Event::Kind::Stick, stick, {}});
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const char* name = PadButtonName(event.cbutton.button);
            if (!name) return;
            Push({event.type == SDL_CONTROLLERBUTTONDOWN ? Event::Kind::KeyDown : Event::Kind::KeyUp,
                  {},
                  name});
            return;
        }
        default:
            return;
    }
}

}  // namespace engine
