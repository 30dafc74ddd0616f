/*
 * Moves a focus among the buttons with keys or pad and presses the focused one. Each move, press
 * or ring drawing asks the UiSystem for the current raycast targets and reduces them to usable
 * buttons in reading order, so layout changes need no separate notice. Between frames only the
 * focused button, held by reference, and the flags for navigation and ring remain.
 */
#include "platform/ui/ui_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_events.h"

namespace engine {
namespace {

constexpr float kRowTolerance = 24.0f;  // canvas pixels: centres this close in height share a row
constexpr float kRingMargin = 14.0f;
constexpr float kRingThickness = 10.0f;
constexpr Color kRingColor{1.0f, 0.95f, 0.7f, 1.0f};  // a pale gold that stands out from the gold frames

bool AnyHeld(const Input& in, std::initializer_list<const char*> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return in.KeyHeld(k); });
}
bool AnyDown(const Input& in, std::initializer_list<const char*> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return in.KeyDown(k); });
}

}  // namespace

UiFocus::UiFocus(Input& input, UiSystem& ui) : input_(input), ui_(ui) {}

void UiFocus::SetNavigationEnabled(bool on) {
    enabled_ = on;
    // focused_ is kept, so after navigation is enabled again the first key brings the ring back to
    // the same button if it is still usable.
    if (!on) shown_ = false;
}

Button* UiFocus::Focused() const {
    return focused_.Get();
}

bool UiFocus::RingShown() const {
    const Button* button = Focused();
    return shown_ && button && button->IsActiveAndEnabled();
}

std::vector<UiFocus::Candidate> UiFocus::Candidates() {
    std::vector<Candidate> all;
    for (const UiSystem::Placed& p : ui_.Placements()) {
        // Placements lists raycast targets only, so a button whose own object takes no raycasts
        // cannot be focused.
        auto* button = p.object->Get<Button>();
        if (!button || !button->IsActiveAndEnabled() || !button->Interactable()) continue;
        if (ui_.HandlerAt(p.rect.Center()) != p.object) continue;  // covered, or clipped away
        all.push_back({button, p.rect});
    }
    std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
        return a.rect.Center().y < b.rect.Center().y;
    });
    // Rows: a run of centres within the tolerance of the row's first one.
    for (size_t start = 0; start < all.size();) {
        // Measured from the row's first centre, not the previous one: of heights 100, 118 and 130,
        // the first two share a row and 130 starts another. A tolerance inside a single comparison
        // would not give a consistent order, hence the two sorts.
        size_t end = start + 1;
        while (end < all.size() && all[end].rect.Center().y - all[start].rect.Center().y <= kRowTolerance)
            ++end;
        std::stable_sort(
            all.begin() + static_cast<std::ptrdiff_t>(start), all.begin() + static_cast<std::ptrdiff_t>(end),
            [](const Candidate& a, const Candidate& b) { return a.rect.Center().x < b.rect.Center().x; });
        start = end;
    }
    return all;
}

void UiFocus::BeginFrame(Scene&) {
    // Comes before the enabled check and hides only the ring; the focus stays for the next key.
    if (input_.PointerPressed()) shown_ = false;  // the pointer is back in charge
    if (!enabled_) return;
    const bool shift = AnyHeld(input_, {"Left Shift", "Right Shift"});
    if (input_.KeyDown("Tab")) Move(shift ? Step::Previous : Step::Next);
    if (AnyDown(input_, {"Up", "Pad Up"})) Move(Step::Up);
    if (AnyDown(input_, {"Down", "Pad Down"})) Move(Step::Down);
    if (AnyDown(input_, {"Left", "Pad Left"})) Move(Step::Left);
    if (AnyDown(input_, {"Right", "Pad Right"})) Move(Step::Right);
    // Confirm keys act only while the ring shows, so Space or Return cannot press a focus the
    // player does not see.
    if (shown_ && AnyDown(input_, {"Return", "Keypad Enter", "Space", "Pad A"})) Press();
}

void UiFocus::Move(Step step) {
    const std::vector<Candidate> list = Candidates();
    if (list.empty()) {
        focused_ = nullptr;
        return;
    }
    const auto here =
        std::find_if(list.begin(), list.end(), [&](const Candidate& c) { return c.button == Focused(); });
    // The first key only shows where the focus is (or puts it on the first button).
    if (here == list.end() || !shown_) {
        focused_ = here == list.end() ? (step == Step::Previous ? list.back().button : list.front().button)
                                      : here->button;
        shown_ = true;
        return;
    }
    const auto index = static_cast<size_t>(here - list.begin());
    if (step == Step::Next) {
        focused_ = list[(index + 1) % list.size()].button;
        return;
    }
    if (step == Step::Previous) {
        // Adding the size first keeps the unsigned index from wrapping below zero: from 0 in a
        // list of 5, (0 + 5 - 1) % 5 gives 4.
        focused_ = list[(index + list.size() - 1) % list.size()].button;
        return;
    }
    // The nearest button that way; straying sideways counts half, so Down
    // from a corner finds the next thing below rather than the far edge.
    const Vec2 from = here->rect.Center();
    // Canvas y grows downwards, so Up is negative.
    const Vec2 way = step == Step::Up     ? Vec2{0, -1}
                     : step == Step::Down ? Vec2{0, 1}
                     : step == Step::Left ? Vec2{-1, 0}
                                          : Vec2{1, 0};
    float best = std::numeric_limits<float>::max();
    for (const Candidate& c : list) {
        const Vec2 d = c.rect.Center() - from;
        const float along = d.x * way.x + d.y * way.y;
        // Skips what lies behind or level, the focused button itself included. If nothing lies
        // that way, the focus stays put.
        if (along <= 0.5f) continue;
        // The distance off the line of travel. Going Down, a button 80 aside and 100 below scores
        // 100 + 40 = 140 and beats one straight below at 160.
        const float aside = std::fabs(d.x * way.y - d.y * way.x);
        const float score = along + 0.5f * aside;
        if (score < best) {
            best = score;
            focused_ = c.button;
        }
    }
}

void UiFocus::Press() {
    Button* button = Focused();
    if (!button) return;
    // Click runs the listeners even on a button that is not interactable, so this check is what
    // stops a disabled or covered one from being pressed.
    const std::vector<Candidate> list = Candidates();
    const bool live =
        std::any_of(list.begin(), list.end(), [&](const Candidate& c) { return c.button == button; });
    if (!live) {  // the screen changed under it: show the new front screen's first button instead
        focused_ = list.empty() ? nullptr : list.front().button;
        return;
    }
    // Listeners may destroy the button, so observers are told only if it still exists.
    Ref<Button> self(button);
    button->Click();
    if (Button* still = self.Get()) ui_.NotifyClick(*still);
}

void UiFocus::Draw(Painter& painter) {
    if (!RingShown()) return;
    const std::vector<Candidate> list = Candidates();
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const Candidate& c) { return c.button == Focused(); });
    // A focused button that became covered or disabled gets no ring, though it keeps the focus.
    if (it == list.end()) return;
    // Grown on every side: a 100 by 40 button at (50, 60) gets a 128 by 68 ring at (36, 46).
    const Rect r{it->rect.x - kRingMargin, it->rect.y - kRingMargin, it->rect.width + 2 * kRingMargin,
                 it->rect.height + 2 * kRingMargin};
    painter.DrawRectOutline(r, kRingColor, kRingThickness);
}

}  // namespace engine
