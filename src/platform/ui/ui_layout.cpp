/*
 * Works out where UI rectangles land, computed afresh from the scene tree on each query, so a
 * changed anchor or scale shows at the next call. A frame pairs a box in layout units with a map
 * to canvas pixels: Root builds the first one, NestedLayout derives a child's from its parent's,
 * and LayoutOf chains them by recursing up the parents. The setters run the other way, turning
 * pixels or sizes back into anchoredPosition and sizeDelta.
 */
#include "platform/ui/ui_layout.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_events.h"

namespace engine {

// ---------------------------------------------------------------- Canvas

float Canvas::ScaleFactor() const {
    // Without a usable reference a layout unit is one canvas pixel; this also keeps the divisions
    // below from dividing by zero.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    const Vec2 canvas = CanvasSize();
    // The tighter axis decides: a 540x960 reference on a 1080x2400 canvas gives min(2, 2.5) = 2,
    // and LayoutSize becomes 540x1200.
    return std::min(canvas.x / referenceResolution.x, canvas.y / referenceResolution.y);
}

Vec2 Canvas::LayoutSize() const {
    return CanvasSize() / ScaleFactor();
}

// The scene's UI keeps the list of enabled canvases it routes and draws.
void Canvas::OnEnable() {
    if (auto* ui = GetScene().GetSystem<UiSystem>()) ui->Track(*this);
}
void Canvas::OnDisable() {
    if (auto* ui = GetScene().GetSystem<UiSystem>()) ui->Forget(*this);
}
void Canvas::OnDestroy() {
    OnDisable();
}

// ---------------------------------------------------------------- UiLayout

Vec2 UiLayout::FromCanvas(Vec2 c) const {
    // An axis scaled to zero has no inverse, so it yields 0 instead of infinity.
    auto div = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    return {div(c.x - offset.x, scale.x), div(c.y - offset.y, scale.y)};
}

Rect UiLayout::CanvasRect() const {
    // The y scale is normally negative, so `min` maps to the lower edge on screen, and a negative
    // local scale can swap either axis; the edges are therefore sorted again.
    const Vec2 a = ToCanvas(min);
    const Vec2 b = ToCanvas(max);
    return Rect::FromEdges(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

UiLayout UiLayout::Root(const Canvas* canvas) {
    const float s = canvas ? canvas->ScaleFactor() : 1.0f;
    const Vec2 size = CanvasSize();
    UiLayout l;
    l.min = {0.0f, 0.0f};
    l.max = size / s;
    l.scale = {s, -s};
    // Layout y 0 lands on the canvas's bottom edge and l.max.y on pixel 0, the top.
    l.offset = {0.0f, size.y};
    return l;
}

// ---------------------------------------------------------------- RectTransform

bool RectTransform::IsRootCanvas(const SceneObject& object) {
    if (!object.Get<Canvas>()) return false;
    for (const SceneObject* p = object.Parent(); p; p = p->Parent())
        if (p->Get<Canvas>()) return false;
    return true;
}

Canvas* RectTransform::RootCanvasOf(const SceneObject& object) {
    Canvas* found = nullptr;
    // Later finds overwrite earlier ones, so the topmost canvas wins over nested ones.
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (Canvas* c = o->Get<Canvas>()) found = c;
    return found;
}

Canvas* RectTransform::RootCanvas() const {
    return RootCanvasOf(Owner());
}

UiLayout RectTransform::ChildLayout(const UiLayout& parent, const SceneObject& child) {
    if (IsRootCanvas(child)) return UiLayout::Root(child.Get<Canvas>());
    return NestedLayout(parent, child);
}

UiLayout RectTransform::NestedLayout(const UiLayout& parent, const SceneObject& child) {
    const RectTransform* rt = child.Get<RectTransform>();
    if (!rt) return parent;  // a plain grouping object

    const Vec2 span = parent.Size();
    const Vec2 lo{parent.min.x + span.x * rt->anchorMin.x, parent.min.y + span.y * rt->anchorMin.y};
    const Vec2 hi{parent.min.x + span.x * rt->anchorMax.x, parent.min.y + span.y * rt->anchorMax.y};
    // A negative sizeDelta insets: with a 1000 wide parent, anchors 0..1, pivot 0.5 and sizeDelta
    // -40, the width is 960 and the box runs from 20 to 980.
    const Vec2 size = hi - lo + rt->sizeDelta;
    // The pivot sits at the same fraction of the anchors' span as of the rectangle.
    const Vec2 at{lo.x + (hi.x - lo.x) * rt->pivot.x + rt->anchoredPosition.x,
                  lo.y + (hi.y - lo.y) * rt->pivot.y + rt->anchoredPosition.y};

    UiLayout l;
    l.min = {at.x - size.x * rt->pivot.x, at.y - size.y * rt->pivot.y};
    l.max = l.min + size;
    // Scale about the pivot: canvas = parentMap(at + (p - at) * s).
    const Vec3 s3 = child.LocalScale();
    const Vec2 s{s3.x, s3.y};
    l.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
    // The part of that formula that does not depend on p. With parent scale 1, offset 0, pivot at
    // 100 and s = 2 it is -100, so p = 100 still maps to 100. The box itself stays unscaled;
    // children inherit the scale through the map.
    l.offset = {parent.offset.x + parent.scale.x * at.x * (1.0f - s.x),
                parent.offset.y + parent.scale.y * at.y * (1.0f - s.y)};
    return l;
}

UiLayout RectTransform::LayoutOf(const SceneObject& object) {
    if (IsRootCanvas(object)) return UiLayout::Root(object.Get<Canvas>());
    const SceneObject* parent = object.Parent();
    // Outside any canvas: laid out as if under a default one.
    const UiLayout up = parent ? LayoutOf(*parent) : UiLayout::Root(nullptr);
    return ChildLayout(up, object);
}

UiLayout RectTransform::ParentLayout() const {
    const SceneObject* parent = Owner().Parent();
    return parent ? LayoutOf(*parent) : UiLayout::Root(nullptr);
}

void RectTransform::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    anchoredPosition = {};
    sizeDelta = {};
}

Rect RectTransform::CanvasRect() const {
    return LayoutOf(Owner()).CanvasRect();
}

Vec2 RectTransform::CanvasPivot() const {
    const UiLayout l = LayoutOf(Owner());
    return l.ToCanvas({l.min.x + l.Size().x * pivot.x, l.min.y + l.Size().y * pivot.y});
}

Vec2 RectTransform::Size() const {
    return LayoutOf(Owner()).Size();
}

void RectTransform::SetSize(Vec2 size) {
    // Inverts the size formula in NestedLayout: a 960 width under a 1000 wide parent with anchors
    // 0..1 needs sizeDelta -40. A root canvas has no parent span to subtract.
    const Vec2 span = IsRootCanvas(Owner()) ? Vec2{} : ParentLayout().Size();
    sizeDelta = {size.x - span.x * (anchorMax.x - anchorMin.x),
                 size.y - span.y * (anchorMax.y - anchorMin.y)};
}

void RectTransform::MoveByCanvasPixels(Vec2 delta) {
    const UiLayout p = ParentLayout();
    auto div = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    // anchoredPosition is in the parent's units, so the parent's scale applies, not the object's
    // own. With scale (2, -2) a move of (10, 10) pixels adds (5, -5): down on screen is minus in
    // layout.
    anchoredPosition += Vec2{div(delta.x, p.scale.x), div(delta.y, p.scale.y)};
}

void RectTransform::SetCanvasPosition(Vec2 canvasPoint) {
    MoveByCanvasPixels(canvasPoint - CanvasPivot());
}

Vec2 RectTransform::CanvasToLocal(Vec2 canvasPoint) const {
    const UiLayout l = LayoutOf(Owner());
    const Vec2 at{l.min.x + l.Size().x * pivot.x, l.min.y + l.Size().y * pivot.y};
    return l.FromCanvas(canvasPoint) - at;
}

}  // namespace engine
