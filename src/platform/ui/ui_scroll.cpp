/*
 * Keeps scrolled content, its scrollbars and their listeners in agreement. Dragging, coasting, the
 * position setters and the bars all move the content's RectTransform; the normalized position is
 * then measured from the rectangles, and Moved passes it to the bars and listeners. A bar reports
 * its changes back through FromScrollbar, and `syncing_` stops the two from answering each other
 * endlessly. A drag runs through OnBeginDrag, OnDrag and OnEndDrag, while OnFrame measures its
 * speed and carries the content on after release.
 */
#include "platform/ui/ui_scroll.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_tended.h"

namespace engine {

// ---------------------------------------------------------------- Scrollbar

void Scrollbar::Fields(FieldVisitor& f) {
    f("handleRect", handleRect);
    f("direction", direction);
    f("value", value_);
    f("size", size_);
    f("numberOfSteps", numberOfSteps);
    f("interactable", interactable);
}

float Scrollbar::Snap(float v) const {
    if (numberOfSteps <= 1) return v;
    const float stops = static_cast<float>(numberOfSteps - 1);
    return std::round(v * stops) / stops;
}

// Applied on reading too, since value_ may come raw from a scene file or numberOfSteps may have
// changed since it was set.
float Scrollbar::Value() const {
    return Snap(Clamp(value_));
}

void Scrollbar::SetValueWithoutNotify(float value) {
    value_ = Snap(Clamp(value));
    UpdateHandle();
}

void Scrollbar::SetValue(float value) {
    const float next = Snap(Clamp(value));
    // Compared with the snapped value, so a small drag within one step notifies nobody. The new
    // value is stored before the listeners run, so they can read it back.
    const bool changed = next != Value();
    value_ = next;
    UpdateHandle();
    if (!changed) return;
    const auto listeners = listeners_;  // a listener may add or remove listeners
    for (const auto& l : listeners)
        if (l) l(next);
    if (ScrollView* view = linked_.Get()) view->FromScrollbar(*this, next);
}

void Scrollbar::UpdateHandle() {
    RectTransform* handle = handleRect.Get();
    if (!handle) return;
    const float size = Size();
    const float value = Value();
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // The handle's near edge covers only the part of the track it leaves free: with size 0.25,
    // value 1 gives start 0.75 and the handle ends exactly at 1.
    const float start = (reversed ? 1.0f - value : value) * (1.0f - size);
    if (Horizontal()) {
        handle->anchorMin = {start, 0.0f};
        handle->anchorMax = {start + size, 1.0f};
    } else {
        handle->anchorMin = {0.0f, start};
        handle->anchorMax = {1.0f, start + size};
    }
}

void Scrollbar::SetFromPointer(Vec2 p) {
    RectTransform* handle = handleRect.Get();
    if (!handle || !handle->Owner().Parent()) return;
    // The handle's parent is the track, because UpdateHandle sets anchors as fractions of that
    // parent.
    const Rect slide = RectTransform::LayoutOf(*handle->Owner().Parent()).CanvasRect();
    const float length = Horizontal() ? slide.width : slide.height;
    const float handleLength = length * Size();
    const float travel = length - handleLength;
    // A handle that fills the track has nowhere to go, and the division below needs a positive
    // travel.
    if (travel <= 0.0f) return;
    // t runs from the left, or from the bottom (canvas y grows downwards).
    const float t = Horizontal() ? (p.x - slide.x - handleLength * 0.5f) / travel
                                 : (slide.Bottom() - p.y - handleLength * 0.5f) / travel;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // t places the handle's centre under the point: on a 200 pixel track with size 0.25 the handle
    // is 50 and the travel 150, so 100 pixels along gives (100 - 25) / 150 = 0.5. Points past the
    // ends go outside 0..1 and SetValue clamps them.
    SetValue(reversed ? 1.0f - t : t);
}

void Scrollbar::OnPointerDown(const PointerEvent& e) {
    RectTransform* handle = handleRect.Get();
    if (!interactable || !handle) return;
    // Taken by the handle: keep the grip. Pressed on the track: jump there.
    const Rect h = handle->CanvasRect();
    // The offset from the handle's centre is kept for the whole drag; without it the handle would
    // jump to centre itself on the pointer.
    grab_ = h.Contains(e.position) ? e.position - h.Center() : Vec2{};
    SetFromPointer(e.position - grab_);
}

void Scrollbar::OnDrag(const PointerEvent& e) {
    if (interactable) SetFromPointer(e.position - grab_);
}

// ---------------------------------------------------------------- ScrollView

void ScrollView::Fields(FieldVisitor& f) {
    f("content", content);
    f("viewport", viewport);
    f("horizontal", horizontal);
    f("vertical", vertical);
    f("movementType", movementType);
    f("inertia", inertia);
    f("decelerationRate", decelerationRate);
    f("horizontalScrollbar", horizontalScrollbar);
    f("verticalScrollbar", verticalScrollbar);
}

Rect ScrollView::ViewRect() const {
    if (const RectTransform* v = viewport.Get()) return v->CanvasRect();
    return RectTransform::LayoutOf(Owner()).CanvasRect();
}

Vec2 ScrollView::NormalizedPosition() const {
    const RectTransform* c = content.Get();
    if (!c) return {};
    const Rect view = ViewRect();
    const Rect r = c->CanvasRect();
    // The range is how far the content overhangs the view. Horizontally 0 is the left end,
    // vertically 1 is the top: a 1000 high content in a 400 high view with tops aligned gives 600
    // / 600 = 1.
    const float rangeX = r.width - view.width;
    const float rangeY = r.height - view.height;
    // Content that fits sits at its start: the left end, the top end.
    return {rangeX > 0.0f ? (view.x - r.x) / rangeX : 0.0f,
            rangeY > 0.0f ? (r.Bottom() - view.Bottom()) / rangeY : 1.0f};
}

void ScrollView::SetAxis(int axis, float v) {
    RectTransform* c = content.Get();
    // A NaN would end up in anchoredPosition and spoil every later move, which adds to it.
    if (!c || std::isnan(v)) return;
    if (movementType == Movement::Clamped) v = Clamp01(v);
    const Rect view = ViewRect();
    const Rect r = c->CanvasRect();
    if (axis == 0) {
        const float range = r.width - view.width;
        // Inverse of NormalizedPosition: with the view at 0 and a range of 600, v = 0.5 puts the
        // content's left edge at -300.
        const float x = range > 0.0f ? view.x - v * range : view.x;
        c->MoveByCanvasPixels({x - r.x, 0.0f});
    } else {
        const float range = r.height - view.height;
        const float top = range > 0.0f ? view.Bottom() + v * range - r.height : view.y;
        c->MoveByCanvasPixels({0.0f, top - r.y});
    }
}

void ScrollView::SetNormalizedPosition(Vec2 p) {
    // Both axes are set before the single Moved, so listeners do not see a half-applied position.
    SetAxis(0, p.x);
    SetAxis(1, p.y);
    Moved();
}

void ScrollView::SetHorizontalNormalizedPosition(float v) {
    SetAxis(0, v);
    Moved();
}

void ScrollView::SetVerticalNormalizedPosition(float v) {
    SetAxis(1, v);
    Moved();
}

void ScrollView::Restrict() {
    RectTransform* c = content.Get();
    if (!c || movementType != Movement::Clamped) return;
    const Rect view = ViewRect();
    const Rect r = c->CanvasRect();
    // Larger content must cover the view: 1000 wide in a view from 0 to 400 may sit from -600 to
    // 0. The width test also keeps the clamp's bounds in order.
    const float x = r.width > view.width ? std::clamp(r.x, view.Right() - r.width, view.x) : view.x;
    const float y = r.height > view.height ? std::clamp(r.y, view.Bottom() - r.height, view.y) : view.y;
    if (x != r.x || y != r.y) {
        c->MoveByCanvasPixels({x - r.x, y - r.y});
        // Only the axis that hit its limit loses speed; the other coasts on.
        if (x != r.x) velocity_.x = 0.0f;
        if (y != r.y) velocity_.y = 0.0f;
    }
}

void ScrollView::SyncScrollbars() {
    if (!content) return;
    // SetValue below calls back into FromScrollbar, which returns while this is up. So a stepped
    // bar can snap its own value without pulling the content to that step.
    syncing_ = true;
    // Repeated on each sync, so a bar assigned after OnEnable gets linked as well.
    Link();
    Scrollbar* bars[2] = {horizontalScrollbar.Get(), verticalScrollbar.Get()};
    if (!dragging_) Restrict();

    const Rect view = ViewRect();
    const Rect r = content->CanvasRect();
    const Vec2 at = NormalizedPosition();
    if (Scrollbar* bar = bars[0]) {
        bar->SetSize(r.width > 0.0f ? view.width / r.width : 1.0f);
        bar->SetValue(at.x);
        bar->UpdateHandle();
    }
    if (Scrollbar* bar = bars[1]) {
        bar->SetSize(r.height > 0.0f ? view.height / r.height : 1.0f);
        bar->SetValue(at.y);
        bar->UpdateHandle();
    }
    syncing_ = false;
}

void ScrollView::Link() {
    if (Scrollbar* bar = horizontalScrollbar.Get()) bar->linked_ = this;
    if (Scrollbar* bar = verticalScrollbar.Get()) bar->linked_ = this;
}

void ScrollView::OnEnable() {
    tended::Add(*this);
    Link();
}
void ScrollView::OnDisable() {
    tended::Remove(*this);
}
void ScrollView::OnDestroy() {
    tended::Remove(*this);
}

void Scrollbar::OnEnable() {
    tended::Add(*this);
}
void Scrollbar::OnDisable() {
    tended::Remove(*this);
}
void Scrollbar::OnDestroy() {
    tended::Remove(*this);
}

void ScrollView::FromScrollbar(const Scrollbar& bar, float value) {
    if (syncing_) return;
    // A bar may still link here after the field was pointed elsewhere; it matches neither and is
    // ignored.
    const int axis = &bar == horizontalScrollbar.Get() ? 0 : &bar == verticalScrollbar.Get() ? 1 : -1;
    if (axis < 0) return;
    StopMovement();
    syncing_ = true;  // the bar already has its value
    SetAxis(axis, value);
    // Lowered before Moved, which would otherwise skip SyncScrollbars.
    syncing_ = false;
    Moved();
}

void ScrollView::Moved() {
    if (!syncing_) SyncScrollbars();
    const Vec2 at = NormalizedPosition();
    if (at == lastNotified_) return;
    // Stored before the listeners run, so one that sets the same position again does not set off
    // another round.
    lastNotified_ = at;
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        if (l) l(at);
}

void ScrollView::OnPotentialDrag(const PointerEvent&) {
    StopMovement();
}

void ScrollView::OnBeginDrag(const PointerEvent& e) {
    RectTransform* c = content.Get();
    if (!c) return;
    dragging_ = true;
    dragStartContent_ = c->anchoredPosition;
    // From the press: the content follows the finger exactly, also when the
    // drag came from a button inside and started only past the threshold.
    dragStartPointer_ = e.pressPosition;
    lastContentPixels_ = c->CanvasRect().Position();
    velocity_ = {};
}

void ScrollView::OnDrag(const PointerEvent& e) {
    RectTransform* c = content.Get();
    if (!c || !dragging_) return;
    Vec2 delta = e.position - dragStartPointer_;
    if (!horizontal) delta.x = 0.0f;
    if (!vertical) delta.y = 0.0f;
    // Each event starts again from the content's position at the drag's start and applies the
    // whole distance, so clamping leaves no drift: a finger 50 pixels past the limit must come
    // back those 50 before the content moves.
    c->anchoredPosition = dragStartContent_;
    c->MoveByCanvasPixels(delta);
    Restrict();
    Moved();
}

void ScrollView::OnEndDrag(const PointerEvent&) {
    dragging_ = false;
    if (!inertia) velocity_ = {};
}

void ScrollView::OnFrame() {
    RectTransform* c = content.Get();
    const float dt = GetScene().Time().unscaledDelta;
    if (!c || dt <= 0.0f) return;
    const Vec2 now = c->CanvasRect().Position();
    if (dragging_) {
        // Smoothed, so the last jerk of a finger does not decide the throw.
        const Vec2 instant = (now - lastContentPixels_) / dt;
        // The share of the new speed taken per frame: 0.2 at dt = 0.02, and all of it from 0.1
        // seconds up.
        const float k = std::min(1.0f, dt * 10.0f);
        velocity_ = velocity_ + (instant - velocity_) * k;
    } else if (inertia && velocity_ != Vec2{}) {
        // Raising to dt makes the slowdown independent of frame rate: a rate of 0.1 leaves a tenth
        // of the speed after one second, however many frames that took.
        velocity_ = velocity_ * std::pow(decelerationRate, dt);
        // Decay alone only approaches zero, so anything under one canvas pixel per second counts
        // as stopped.
        if (std::abs(velocity_.x) < 1.0f) velocity_.x = 0.0f;
        if (std::abs(velocity_.y) < 1.0f) velocity_.y = 0.0f;
        Vec2 step = velocity_ * dt;
        if (!horizontal) step.x = 0.0f;
        if (!vertical) step.y = 0.0f;
        c->MoveByCanvasPixels(step);
        Restrict();
        Moved();
    }
    // Read after any coasting step, so the next frame's drag speed counts only movement made
    // since.
    lastContentPixels_ = c->CanvasRect().Position();
}

}  // namespace engine
