/*
 * Routes pointer input to UI objects and draws the canvases. BeginFrame refreshes the widgets,
 * flattens the canvas trees into nodes_ and replays the frame's samples through Down, Move and Up,
 * which raycast those nodes and deliver hooks to the handlers they find. Between samples and
 * frames a press lives in press_, dragTarget_ and a few flags. Walk and DrawTree visit the trees
 * in the same order, so the last node hit is the one drawn on top. Hooks may change the layout, so
 * routing sets nodesStale_ and the next raycast rebuilds the list.
 */
#include "platform/ui/ui_events.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_graphic.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_scroll.h"
#include "platform/ui/ui_tended.h"

namespace engine {

namespace {

// Sibling indices from the scene's roots down: compares as hierarchy order.
std::vector<size_t> HierarchyPath(const Scene& scene, const SceneObject& o) {
    // Gathered from the object upwards, then reversed: the third child of the second root gives
    // {1, 2}.
    std::vector<size_t> path;
    const SceneObject* at = &o;
    for (; at->Parent(); at = at->Parent()) {
        const SceneObject& p = *at->Parent();
        for (size_t i = 0; i < p.ChildCount(); ++i)
            if (p.Child(i) == at) path.push_back(i);
    }
    const auto& roots = scene.Roots();
    path.push_back(static_cast<size_t>(std::find(roots.begin(), roots.end(), at) - roots.begin()));
    std::reverse(path.begin(), path.end());
    return path;
}

// With needsDrag, one enabled handler that takes drags is enough to choose the object; Deliver
// then calls all its enabled handlers, also those whose TakesDrag is false.
bool HasHandler(const SceneObject& o, bool needsDrag) {
    for (const auto& c : o.Components()) {
        if (!c->Enabled()) continue;
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (!needsDrag || h->TakesDrag()))
            return true;
    }
    return false;
}

// A Graphic that is disabled or has raycastTarget off still counts as a Graphic, so the object is
// not hit itself even with a handler. Its handler can still get presses that land on a child,
// because Nearest climbs the parents.
bool TakesRaycast(const SceneObject& o) {
    bool anyGraphic = false;
    for (const auto& c : o.Components()) {
        if (auto* g = ComponentCast<Graphic>(c.get())) {
            anyGraphic = true;
            if (g->Enabled() && g->raycastTarget) return true;
        }
    }
    return !anyGraphic && HasHandler(o, false);
}

bool Clips(const SceneObject& o, const std::vector<SceneObject*>& viewports) {
    if (const RectMask* m = o.Get<RectMask>(); m && m->Enabled()) return true;
    return std::find(viewports.begin(), viewports.end(), &o) != viewports.end();
}

// Must run on an object before Clips is asked about it: a scroll view without a viewport clips on
// its own object. A viewport further down is already listed when the traversal reaches it.
void NoteViewport(SceneObject& o, std::vector<SceneObject*>& viewports) {
    for (const auto& c : o.Components()) {
        auto* view = ComponentCast<ScrollView>(c.get());
        if (!view || !view->Enabled()) continue;
        viewports.push_back(view->viewport ? &view->viewport->Owner() : &o);
    }
}

}  // namespace

UiSystem::UiSystem(Scene& scene, Input& input) : scene_(scene), input_(input) {}
UiSystem::~UiSystem() = default;

void UiSystem::Track(Canvas& canvas) {
    // Forgetting first keeps a canvas from being listed twice when Attached and its own enabling
    // both report it.
    Forget(canvas);
    canvases_.emplace_back(&canvas);
}

void UiSystem::Forget(Canvas& canvas) {
    // Also sweeps out references whose canvas no longer exists.
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

void UiSystem::Attached(Scene& scene) {
    for (Component* c : scene.Components())
        if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && canvas->IsActiveAndEnabled()) Track(*canvas);
}

std::vector<Canvas*> UiSystem::Canvases() const {
    std::vector<Canvas*> out;
    // Nested canvases are left out here, as they are reached while walking the tree of their root
    // canvas.
    for (const Ref<Canvas>& ref : canvases_)
        if (Canvas* c = ref.Get(); c && c->IsActiveAndEnabled() && RectTransform::IsRootCanvas(c->Owner()))
            out.push_back(c);
    // Paths are computed once per canvas rather than in each comparison. With sort orders 0, 0 and
    // 5 on roots 2, 0 and 1, the result is root 0, root 2, root 1.
    std::vector<std::pair<Canvas*, std::vector<size_t>>> keyed;
    for (Canvas* c : out) keyed.emplace_back(c, HierarchyPath(scene_, c->Owner()));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first->sortOrder != b.first->sortOrder) return a.first->sortOrder < b.first->sortOrder;
        return a.second < b.second;
    });
    for (size_t i = 0; i < keyed.size(); ++i) out[i] = keyed[i].first;
    return out;
}

// ---------------------------------------------------------------- the tree

void UiSystem::Prepare() {
    // In the order a walk of the canvases' trees would meet them (canvas by
    // canvas, an object's components before its children): a scroll view
    // moves its content before the content's own scrollbars place their
    // handles. Only the tended components are looked at, not every object.
    const std::vector<Canvas*> canvases = Canvases();
    struct Due {
        size_t canvas;
        std::vector<size_t> key;  // sibling indices + 1 from the roots down, then 0 and the component's index
        Component* component;
    };
    std::vector<Due> due;
    for (Component* c : tended::All()) {
        if (!c->Enabled() || &c->GetScene() != &scene_ || !c->Owner().ActiveInHierarchy()) continue;
        const SceneObject& o = c->Owner();
        // canvases.size() stands for "none found". The climb starts at the object itself and stops
        // at the first ancestor that holds a listed canvas.
        size_t canvas = canvases.size();
        for (const SceneObject* at = &o; at && canvas == canvases.size(); at = at->Parent())
            for (size_t i = 0; i < canvases.size(); ++i)
                if (&canvases[i]->Owner() == at) canvas = i;
        if (canvas == canvases.size()) continue;  // on no canvas drawn
        std::vector<size_t> key;
        // Adding 1 keeps 0 free as the mark that ends the path, so an object's components sort
        // before its children. Component 1 of the object at {0, 2} gets {1, 3, 0, 1}; component 0
        // of its first child gets {1, 3, 1, 0, 0}, which is greater at the third place.
        for (size_t part : HierarchyPath(scene_, o)) key.push_back(part + 1);
        const auto& components = o.Components();
        key.push_back(0);
        key.push_back(static_cast<size_t>(
            std::find_if(components.begin(), components.end(), [c](const auto& p) { return p.get() == c; }) -
            components.begin()));
        due.push_back({canvas, std::move(key), c});
    }
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.canvas != b.canvas ? a.canvas < b.canvas : a.key < b.key;
    });
    for (const Due& d : due) {
        if (auto* view = ComponentCast<ScrollView>(d.component))
            view->SyncScrollbars();
        else if (auto* bar = ComponentCast<Scrollbar>(d.component))
            bar->UpdateHandle();
        else if (auto* button = ComponentCast<Button>(d.component))
            button->ApplyTint();
    }
}

void UiSystem::Walk(SceneObject& o, const UiLayout& layout, const Rect* clip,
                    std::vector<SceneObject*>& viewports) {
    if (!o.ActiveInHierarchy()) return;
    const Rect rect = layout.CanvasRect();
    // The node keeps the clip inherited from above, not the object's own: a mask limits its
    // descendants, not itself. Parents are stored before children, which Raycast relies on.
    nodes_.push_back({&o, rect, clip ? *clip : Rect{}, clip != nullptr, TakesRaycast(o)});
    NoteViewport(o, viewports);
    Rect inner;
    if (Clips(o, viewports)) {
        inner = clip ? clip->Intersect(rect) : rect;
        // Points at a local of this call, which is valid because the recursion below ends before
        // the call returns.
        clip = &inner;
    }
    for (size_t i = 0; i < o.ChildCount(); ++i)
        if (SceneObject& child = *o.Child(i); child.ActiveInHierarchy())
            Walk(child, RectTransform::NestedLayout(layout, child), clip, viewports);
}

void UiSystem::BuildNodes() {
    nodes_.clear();
    for (Canvas* c : Canvases()) {
        std::vector<SceneObject*> viewports;
        Walk(c->Owner(), UiLayout::Root(c), nullptr, viewports);
    }
    nodesStale_ = false;
}

void UiSystem::Refresh() {
    Prepare();
    BuildNodes();
}

SceneObject* UiSystem::Raycast(Vec2 p) {
    if (nodesStale_) BuildNodes();
    // Goes from the last drawn to the first, so the first match is the front-most. Activity is
    // checked again because an object may have been switched off since the nodes were built.
    for (size_t i = nodes_.size(); i-- > 0;) {
        const Node& n = nodes_[i];
        if (!n.target || !n.object->ActiveInHierarchy() || !n.rect.Contains(p)) continue;
        if (n.clipped && !n.clip.Contains(p)) continue;
        return n.object;
    }
    return nullptr;
}

int UiSystem::AddClickObserver(std::function<void(Button&)> observer) {
    const int id = nextObserver_++;
    clickObservers_.emplace_back(id, std::move(observer));
    return id;
}

void UiSystem::RemoveClickObserver(int id) {
    std::erase_if(clickObservers_, [id](const auto& o) { return o.first == id; });
}

void UiSystem::NotifyClick(Button& button) {
    const auto observers = clickObservers_;  // an observer may remove itself
    for (const auto& [id, observer] : observers) observer(button);
}

std::vector<UiSystem::Placed> UiSystem::Placements() {
    if (nodesStale_) BuildNodes();
    std::vector<Placed> out;
    for (const Node& n : nodes_)
        if (n.target && n.object->ActiveInHierarchy()) out.push_back({n.object, n.rect});
    return out;
}

namespace {
SceneObject* Nearest(SceneObject* from, bool needsDrag) {
    for (SceneObject* o = from; o; o = o->Parent()) {
        // Tested before the canvas check, so a handler on the root canvas itself can still take
        // the event.
        if (HasHandler(*o, needsDrag)) return o;
        if (RectTransform::IsRootCanvas(*o)) break;  // the world above a canvas takes no UI events
    }
    return nullptr;
}
}  // namespace

SceneObject* UiSystem::HandlerAt(Vec2 p) {
    return Nearest(Raycast(p), false);
}

// ---------------------------------------------------------------- routing

namespace {
// Calls `hook` on the enabled pointer handlers of `o`. Hooks may change the
// scene, so the handlers are held by reference and checked before each call.
template <class Hook>
void Deliver(SceneObject* o, Hook hook) {
    if (!o || !o->ActiveInHierarchy()) return;
    std::vector<Ref<Component>> list;
    // Disabled handlers are collected too, since the check comes just before each call: one that
    // an earlier hook enables gets the event, one that it disables does not.
    for (const auto& c : o->Components())
        if (dynamic_cast<PointerHandler*>(c.get())) list.emplace_back(c.get());
    for (const Ref<Component>& r : list) {
        Component* c = r.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        hook(*dynamic_cast<PointerHandler*>(c));
    }
}
}  // namespace

PointerEvent UiSystem::Event(Vec2 at) {
    // The delta is measured from lastAt_, so Down sets that first and gets zero, while Move
    // updates it last. With lastAt_ at (100, 50), a move to (110, 50) gives (10, 0).
    return {at, at - lastAt_, pressAt_, dragging_};
}

void UiSystem::Down(Vec2 at) {
    // A press still open is finished where the pointer was last seen, so its handlers get their
    // OnPointerUp and, if dragging, OnEndDrag.
    if (pressed_) Up(lastAt_);
    SceneObject* hit = Raycast(at);
    pressed_ = true;
    // Set by the raycast target, not by a handler: a plain image that nothing handles still keeps
    // the press from the world.
    pressOnUi_ = hit != nullptr;
    pressAt_ = lastAt_ = at;
    dragging_ = false;
    clickable_ = true;
    inside_ = true;
    // These two can differ: for a button inside a scroll view, the button gets the press and the
    // scroll view the drag.
    press_ = Nearest(hit, false);
    dragTarget_ = Nearest(hit, true);
    const PointerEvent e = Event(at);
    Deliver(dragTarget_.Get(), [&](PointerHandler& h) { h.OnPotentialDrag(e); });
    Deliver(press_.Get(), [&](PointerHandler& h) { h.OnPointerDown(e); });
    nodesStale_ = true;
}

void UiSystem::Move(Vec2 at) {
    if (!pressed_) {
        lastAt_ = at;
        return;
    }
    PointerEvent e = Event(at);
    if (!dragging_ && dragTarget_) {
        const bool own = dragTarget_ == press_;
        // With the default threshold of 16, a press at (100, 100) moved to (110, 112) has gone
        // about 15.6 and waits; at (112, 112) it has gone about 17 and the drag starts.
        if (own ? at != pressAt_ : (at - pressAt_).Magnitude() >= dragThreshold) {
            dragging_ = e.dragging = true;
            if (!own && press_) {
                // The drag belongs to someone else now: the press is over, unclicked.
                Deliver(press_.Get(), [&](PointerHandler& h) { h.OnPointerUp(e); });
                press_ = nullptr;
                clickable_ = false;
            }
            Deliver(dragTarget_.Get(), [&](PointerHandler& h) { h.OnBeginDrag(e); });
        }
    }
    // The move that starts a drag also delivers OnDrag. Its delta covers only the step since the
    // previous sample; the whole distance is position minus pressPosition.
    if (dragging_) Deliver(dragTarget_.Get(), [&](PointerHandler& h) { h.OnDrag(e); });
    if (press_) {
        // The drag hooks may just have moved objects, so the hit test needs fresh nodes.
        nodesStale_ = true;
        // Asks for the front-most handler, so sliding under something that covers the pressed
        // object counts as leaving it.
        const bool now = HandlerAt(at) == press_.Get();
        if (now != inside_) {
            inside_ = now;
            Deliver(press_.Get(), [&](PointerHandler& h) { now ? h.OnPointerEnter(e) : h.OnPointerExit(e); });
        }
    }
    nodesStale_ = true;
    lastAt_ = at;
}

void UiSystem::Up(Vec2 at) {
    if (!pressed_) return;
    // The release may be the first sample to show movement. A button in a scroll view pressed at
    // (0, 0) and released at (0, 40) becomes a drag here, which clears clickable_ and prevents the
    // click.
    if (at != lastAt_) Move(at);
    const PointerEvent e = Event(at);
    SceneObject* pressed = press_.Get();
    // Settled before OnPointerUp, which might move or hide the object and so change the answer.
    const bool over = pressed && HandlerAt(at) == pressed;
    Deliver(pressed, [&](PointerHandler& h) { h.OnPointerUp(e); });
    // Reads press_ again instead of `pressed`, as OnPointerUp may have destroyed the object. A
    // drag on the pressed object itself leaves clickable_ set, so releasing over it still clicks.
    if (clickable_ && over) Deliver(press_.Get(), [&](PointerHandler& h) { h.OnPointerClick(e); });
    if (dragging_) Deliver(dragTarget_.Get(), [&](PointerHandler& h) { h.OnEndDrag(e); });
    pressed_ = dragging_ = clickable_ = false;
    press_ = nullptr;
    dragTarget_ = nullptr;
    nodesStale_ = true;
}

// A second finger presses buttons only: on the open field it would move the
// joystick that the first finger holds. The tap counts where it lifts over
// the button it landed on, as a press of the primary pointer would.
void UiSystem::SecondTap(const Tap& tap) {
    nodesStale_ = true;
    SceneObject* target = HandlerAt(tap.down);
    if (!target || !target->Get<Button>() || HandlerAt(tap.up) != target) return;
    const PointerEvent e{tap.up, tap.up - tap.down, tap.down, false};
    // Each hook may destroy the target, so it is looked up through the reference before every
    // delivery.
    Ref<SceneObject> held(target);
    Deliver(held.Get(), [&](PointerHandler& h) { h.OnPointerDown(e); });
    Deliver(held.Get(), [&](PointerHandler& h) { h.OnPointerUp(e); });
    Deliver(held.Get(), [&](PointerHandler& h) { h.OnPointerClick(e); });
    nodesStale_ = true;
}

void UiSystem::BeginFrame(Scene& scene) {
    input_.BeginFrame(scene);
    // Nodes must match the current layout before the first sample is tested against them.
    Refresh();
    for (const PointerSample& s : input_.PointerSamples()) {
        switch (s.kind) {
            case PointerSample::Kind::Down:
                Down(s.position);
                break;
            case PointerSample::Kind::Move:
                Move(s.position);
                break;
            case PointerSample::Kind::Up:
                Up(s.position);
                break;
        }
    }
    for (const Tap& tap : input_.Taps()) SecondTap(tap);
    // On the frame of the release pressed_ is already false, so PointerReleased extends the
    // press's verdict to that frame. Otherwise a click that closes its panel would expose the
    // world to the same release. With no press, whatever lies under the pointer decides.
    const bool pressLasts = pressed_ || input_.PointerReleased();
    input_.SetPointerOverUi(pressLasts ? pressOnUi_ : Raycast(input_.PointerPosition()) != nullptr);
}

// ---------------------------------------------------------------- drawing

void UiSystem::DrawTree(Painter& painter, SceneObject& o, const UiLayout& layout,
                        std::vector<SceneObject*>& viewports) {
    if (!o.ActiveInHierarchy()) return;
    const Rect rect = layout.CanvasRect();
    // Made positive, so a vertically flipped layout does not hand graphics a negative scale.
    const float scale = std::abs(layout.scale.y);
    for (const auto& c : o.Components())
        if (auto* g = ComponentCast<Graphic>(c.get()); g && g->Enabled()) g->Draw(painter, rect, scale);
    NoteViewport(o, viewports);
    const bool clip = Clips(o, viewports);
    // Pushed after the object's own graphics, so they are not cut by its own mask, in line with
    // the clip Walk stores. Each push needs its pop once the children are drawn.
    if (clip) painter.PushClip(rect);
    for (size_t i = 0; i < o.ChildCount(); ++i)
        if (SceneObject& child = *o.Child(i); child.ActiveInHierarchy())
            DrawTree(painter, child, RectTransform::NestedLayout(layout, child), viewports);
    if (clip) painter.PopClip();
}

void UiSystem::Draw(Painter& painter) {
    Prepare();  // this frame's game code may have changed values
    // Drawing does not use nodes_, but a later query, such as the focus ring's, must see the
    // layout as drawn.
    nodesStale_ = true;
    for (Canvas* c : Canvases()) {
        std::vector<SceneObject*> viewports;
        DrawTree(painter, c->Owner(), UiLayout::Root(c), viewports);
    }
}

}  // namespace engine
