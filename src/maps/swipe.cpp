/*
 * Moves the card strip by easing the scrollbar towards evenly spaced snap positions. `scroll_pos`
 * decides the target: a held pointer copies the bar's value into it, and a tap on an indicator
 * sets it to that card's position. Each frame rebuilds the positions, advances a tap's glide,
 * follows the pointer or settles, and then publishes Number and eases the sizes.
 */
#include "maps/swipe.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_scroll.h"

namespace game {

namespace {

float Pull(float v, float target, float fraction) {
    return v + (target - v) * fraction;
}

// Pulls x and y of a scale towards (t, t); the depth component is dropped.
void PullScale(engine::SceneObject& o, float t, float fraction) {
    const engine::Vec3 s = o.LocalScale();
    o.SetLocalScale({Pull(s.x, t, fraction), Pull(s.y, t, fraction), 0.0f});
}

constexpr float kSettle = 0.1f;  // fraction of the way covered per frame

}  // namespace

void swipe::Fields(engine::FieldVisitor& f) {
    f("colors", colors);
    f("scrollbar", scrollbar);
    f("imageContent", imageContent);
    f("Number", Number);
}

engine::Scrollbar& swipe::Bar() const {
    return *scrollbar->Get<engine::Scrollbar>();
}

bool swipe::PointerHeld() const {
    // A scene without an input system counts as not held.
    const auto* input = GetScene().GetSystem<engine::Input>();
    return input && input->PointerHeld();
}

void swipe::RebuildPositions() {
    const size_t n = Owner().ChildCount();
    // Six cards give a step of 0.2 and positions 0, 0.2 and so on up to 1.
    const float d = 1.0f / (static_cast<float>(n) - 1.0f);
    pos.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i) pos[i] = d * static_cast<float>(i);
}

int swipe::BandOf(float v) const {
    if (pos.size() < 2) return -1;  // one card: the step is infinite, no band holds anything
    // With six cards each band reaches 0.1 to either side, so 0.37 belongs to card 2 (0.3 to 0.5).
    // Both ends are open, and a value right on a border belongs to no card.
    const float half = (pos[1] - pos[0]) / 2.0f;
    for (size_t i = 0; i < pos.size(); ++i)
        if (v < pos[i] + half && v > pos[i] - half) return static_cast<int>(i);
    return -1;
}

void swipe::OnFrame() {
    RebuildPositions();
    engine::Scrollbar& bar = Bar();
    const float dt = GetScene().Time().delta;

    if (runIt) {
        // The fraction is the frame's time in seconds, capped at 1 so that a long frame lands on
        // the target instead of passing it.
        if (BandOf(scroll_pos) >= 0 && static_cast<size_t>(btnNumber) < pos.size())
            bar.SetValue(Pull(bar.Value(), pos[static_cast<size_t>(btnNumber)], std::min(dt, 1.0f)));
        // Takes the "clicked" name away again, since the next tap finds its indicator by searching
        // for that name.
        if (takeTheBtn) takeTheBtn->Owner().SetName(".");
        time += dt;
        if (time > 1.0f) {
            time = 0.0f;
            runIt = false;
        }
    }

    if (PointerHeld()) {
        // After release `scroll_pos` keeps this value while the bar eases, so the chosen card does
        // not change on the way.
        scroll_pos = bar.Value();
    } else if (const int i = BandOf(scroll_pos); i >= 0) {
        bar.SetValue(Pull(bar.Value(), pos[static_cast<size_t>(i)], kSettle));
    }

    const int selected = BandOf(scroll_pos);
    // Between bands the last Number stays published, and sizes and tints stay as they are.
    if (selected < 0) return;
    Number = static_cast<float>(selected);
    const auto card = [this](size_t i) { return Owner().Child(i); };
    const auto indicator = [this](size_t i) { return imageContent->Child(i); };
    const size_t s = static_cast<size_t>(selected);
    PullScale(*card(s), 1.0f, kSettle);
    PullScale(*indicator(s), 1.2f, kSettle);
    indicator(s)->Get<engine::Image>()->SetColor(colors[1]);
    for (size_t j = 0; j < pos.size(); ++j) {
        if (j == s) continue;
        indicator(j)->Get<engine::Image>()->SetColor(colors[0]);
        PullScale(*indicator(j), 0.8f, kSettle);
        PullScale(*card(j), 0.8f, kSettle);
    }
}

void swipe::RememberIndicators() {
    // Reads the names only once, because taps overwrite them with "clicked" and later ".". If no
    // button was found, the next call tries again.
    if (!indicators_.empty() || !imageContent) return;
    for (size_t i = 0; i < imageContent->ChildCount(); ++i) {
        engine::SceneObject* child = imageContent->Child(i);
        if (auto* b = child->Get<engine::Button>()) indicators_.emplace_back(child->Name(), b);
    }
}

void swipe::WhichBtnClicked(engine::Button& btn) {
    RememberIndicators();  // before the tap renames one
    btn.Owner().SetName("clicked");
    // A tap before the first frame still knows where the cards snap.
    if (pos.size() != Owner().ChildCount()) RebuildPositions();
    const engine::SceneObject* parent = btn.Owner().Parent();
    if (!parent) return;
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
        // The tapped button's index comes from finding the name set above among its siblings.
        if (parent->Child(i)->Name() != "clicked") continue;
        btnNumber = static_cast<int32_t>(i);
        takeTheBtn = &btn;
        // Restarting the clock gives a tap during a glide its own full second.
        time = 0.0f;
        runIt = true;
        if (i < pos.size()) scroll_pos = pos[i];
    }
}

void swipe::WhichBtnClicked(std::string_view indicatorName) {
    RememberIndicators();
    // Searches the remembered names, as the objects' current ones may have been replaced by
    // earlier taps. An unknown name does nothing.
    for (auto& [name, button] : indicators_)
        if (name == indicatorName && button) {
            WhichBtnClicked(*button);
            return;
        }
}

}  // namespace game
