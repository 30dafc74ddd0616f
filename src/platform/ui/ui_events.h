// Pointer routing and drawing of the UI.
//
// Every frame, in its BeginFrame, the UiSystem first makes the Input take its
// snapshot (so the order of the two systems does not matter), then replays
// the frame's pointer changes against the canvases:
//   - A press goes to the front-most raycast target under the pointer, that
//     is, the one drawn last: canvases by sort order, then each tree in
//     hierarchy order (a child over its parent, a later sibling over an
//     earlier one). Raycast targets are enabled Graphics with raycastTarget
//     on, on active objects, inside their masks; and objects with a pointer
//     handler but no Graphic at all (invisible touch areas).
//   - The press is handled by the nearest object, from the target upwards,
//     with an enabled PointerHandler component: all its enabled handlers get
//     OnPointerDown, and later OnPointerUp.
//   - Drags go to the nearest object from the target upwards whose handler
//     takes drags. On the pressed object they start at the first movement;
//     passing to another object (a scroll view behind a button) they start
//     once the pointer has moved dragThreshold canvas pixels, and then the
//     press is cancelled: the pressed object gets OnPointerUp, no click.
//   - A click is a press released over the same handler object.
//   - A tap of a second finger (Input::Taps) clicks the button it landed on
//     if it lifts over it too; it leaves the primary pointer's press alone.
// The world should ignore the pointer while Input::PointerOverUi() is true.
// UI time is unscaled: menus work while the game is paused.
//
// Drawing: the UiSystem is a UiLayer of the renderer; it draws the canvases
// in the same order, each tree parents first, clipped by RectMasks and
// scroll view viewports. UiServices (ui_services.h) wires it all up.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/canvas.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_layout.h"

namespace engine {

class Button;
class SceneObject;

struct PointerEvent {
    Vec2 position;       // canvas pixels
    Vec2 delta;          // since the previous event of this press
    Vec2 pressPosition;  // where the press began
    bool dragging = false;
};

// Mix into a component on a UI object (one with a RectTransform) to receive
// the pointer:  class Joystick : public engine::Component, public engine::PointerHandler
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    // During a press only: the pointer went off or back onto the pressed object.
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    // At the press, to the handler that would take a drag of it (whether or
    // not it is the one pressed): a scroll view stops coasting here.
    virtual void OnPotentialDrag(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    // False hands drags that start here to the nearest handler above that
    // takes them (buttons inside a scroll view).
    virtual bool TakesDrag() const { return true; }
};

class UiSystem : public System, public UiLayer {
public:
    SystemPhase Phase() const override { return SystemPhase::Ui; }
    UiSystem(Scene& scene, Input& input);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    float dragThreshold = 16.0f;  // canvas pixels

    void BeginFrame(Scene& scene) override;
    // The renderer calls this after the world (Renderer::AddLayer).
    void Draw(Painter& painter) override;

    // The front-most raycast target under a canvas point, or null.
    SceneObject* Raycast(Vec2 canvasPoint);
    // The object that would handle a press there, or null.
    SceneObject* HandlerAt(Vec2 canvasPoint);
    // The raycast targets as laid out now, in drawing order (back to front).
    struct Placed {
        SceneObject* object;
        Rect rect;  // canvas pixels
    };
    std::vector<Placed> Placements();
    // Root canvases of the scene in drawing order.
    std::vector<Canvas*> Canvases() const;
    // The scene's enabled canvases tell the UI as they come and go.
    void Track(Canvas& canvas);
    void Forget(Canvas& canvas);
    // Takes in the canvases that were enabled before.
    void Attached(Scene& scene) override;
    // Told of every button press of the player (pointer or keyboard), after
    // the button's own listeners ran: a click sound, say.
    int AddClickObserver(std::function<void(Button&)> observer);
    void RemoveClickObserver(int id);
    void NotifyClick(Button& button);

    // The object holding the current press, if any.
    SceneObject* PressedObject() const { return press_.Get(); }
    bool Dragging() const { return dragging_; }

    // Brings widgets up to date with their values (scrollbar handles, scroll
    // views, button colours) and rebuilds the pointer's view of the UI. Runs
    // at the start of each frame and before drawing.
    void Refresh();

private:
    struct Node {
        SceneObject* object;
        Rect rect;  // canvas pixels
        Rect clip;
        bool clipped;
        bool target;  // takes raycasts
    };

    void Prepare();
    void BuildNodes();
    // Both go down a canvas's tree from `o`, laid out in `layout` (its own frame).
    void Walk(SceneObject& o, const UiLayout& layout, const Rect* clip, std::vector<SceneObject*>& viewports);
    void DrawTree(Painter& painter, SceneObject& o, const UiLayout& layout,
                  std::vector<SceneObject*>& viewports);
    void Down(Vec2 at);
    void Move(Vec2 at);
    void Up(Vec2 at);
    void EndDrag(PointerEvent e);
    void SecondTap(const Tap& tap);
    PointerEvent Event(Vec2 at);

    Scene& scene_;
    Input& input_;
    std::vector<Ref<Canvas>> canvases_;  // enabled, in the order they were
    std::vector<Node> nodes_;
    bool nodesStale_ = true;

    Ref<SceneObject> press_;       // handles the current press
    Ref<SceneObject> dragTarget_;  // takes drags of it
    bool pressed_ = false;
    bool dragging_ = false;
    bool clickable_ = false;
    bool inside_ = false;
    bool pressOnUi_ = false;
    Vec2 pressAt_;
    Vec2 lastAt_;
    int nextObserver_ = 1;
    std::vector<std::pair<int, std::function<void(Button&)>>> clickObservers_;
};

}  // namespace engine
