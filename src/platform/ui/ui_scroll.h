// Scrollbars and scroll views.
//
// A Scrollbar's handle is a child of a slide area (the handle's parent); the
// scrollbar places it by its anchors from value and size. Pressing the track
// moves the handle's centre to the pointer; dragging moves it along.
//
// A ScrollView moves its content (a RectTransform, usually a child of the
// viewport) when dragged, clips it to the viewport, and keeps linked
// scrollbars in step both ways: setting a linked scrollbar's value scrolls
// the view at once (the link is made when the view is enabled; until then,
// and at that moment, the content's position is what counts). Normalized positions run 0..1: horizontally 0
// shows the content's left end, vertically 0 shows its bottom end.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_layout.h"

namespace engine {

class ScrollView;

class Scrollbar : public Component, public PointerHandler {
    HF_COMPONENT(Scrollbar)
public:
    // Scene files: 0 LeftToRight, 1 RightToLeft, 2 BottomToTop, 3 TopToBottom.
    enum class Direction : int32_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    int32_t numberOfSteps = 0;  // 0 or 1: continuous; otherwise values snap to that many stops
    bool interactable = true;

    void Fields(FieldVisitor& f) override;

    // Within 0..1 (NaN counts as 0), snapped to the steps. Setting a new
    // value tells the listeners and a linked scroll view.
    float Value() const;
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The handle's share of the track, 0..1.
    float Size() const { return Clamp(size_); }
    void SetSize(float size) { size_ = Clamp(size); }

    void AddListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }

    bool Horizontal() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    }
    // Puts the handle where value and size say.
    void UpdateHandle();

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class ScrollView;
    static float Clamp(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }
    float Snap(float v) const;
    void SetFromPointer(Vec2 canvasPoint);

    float value_ = 0.0f;
    float size_ = 0.2f;
    Vec2 grab_;  // pointer minus handle centre, for dragging the handle by where it was taken
    std::vector<std::function<void(float)>> listeners_;
    Ref<ScrollView> linked_;
};

class ScrollView : public Component, public PointerHandler {
    HF_COMPONENT(ScrollView)
public:
    // Scene files: 0 Unrestricted, 1 Clamped (the content never leaves the viewport's edges).
    enum class Movement : int32_t { Unrestricted, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: this object's rectangle
    bool horizontal = true;
    bool vertical = true;
    Movement movementType = Movement::Clamped;
    bool inertia = true;
    float decelerationRate = 0.135f;  ///< 0..1: the share of velocity kept after a second of coasting
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;

    void Fields(FieldVisitor& f) override;

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v);
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);

    Vec2 Velocity() const { return velocity_; }  ///< canvas pixels per second
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }

    void AddListener(std::function<void(Vec2)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }

    // The viewport's rectangle in canvas pixels.
    Rect ViewRect() const;
    // Links the scrollbars and brings them up to date (the UI calls this every frame).
    void SyncScrollbars();

    void OnPotentialDrag(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    friend class Scrollbar;
    void Link();
    void FromScrollbar(const Scrollbar& bar, float value);
    void SetAxis(int axis, float v);
    void Restrict();
    void Moved();

    bool dragging_ = false;
    Vec2 dragStartContent_;
    Vec2 dragStartPointer_;
    Vec2 lastContentPixels_;
    Vec2 velocity_;
    Vec2 lastNotified_{-1.0f, -1.0f};
    bool syncing_ = false;
    std::vector<std::function<void(Vec2)>> listeners_;
};

}  // namespace engine
