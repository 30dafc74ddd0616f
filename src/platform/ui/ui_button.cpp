/*
 * Connects clicks to registered handlers and keeps each button's tint in step with its pointer
 * state. Handlers sit in one process-wide table keyed "Type.Method"; registering wraps a typed
 * callback in a common signature, and Call rebuilds the key from the target's runtime type. The
 * down, up, enter and exit hooks only set flags and re-tint, while the click hook checks
 * interactable, runs the listeners and then tells the UiSystem.
 */
#include "platform/ui/ui_button.h"

#include <map>
#include <set>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_tended.h"

namespace engine {

// ---------------------------------------------------------------- handlers

namespace {

using Thunk = std::function<void(Object&, std::string_view)>;

// Built on first use, so a handler registered during static initialisation still finds a
// constructed table.
std::map<std::string, Thunk, std::less<>>& Handlers() {
    static std::map<std::string, Thunk, std::less<>> table = [] {
        std::map<std::string, Thunk, std::less<>> t;
        t["SceneObject.SetActive"] = [](Object& o, std::string_view arg) {
            // Any argument other than "true" or "1", an empty one included, switches the object
            // off.
            static_cast<SceneObject&>(o).SetActive(arg == "true" || arg == "1");
        };
        return t;
    }();
    return table;
}

std::string Key(std::string_view type, std::string_view method) {
    std::string k(type);
    k += '.';
    k += method;
    return k;
}

}  // namespace

void ButtonHandlers::Register(std::string_view type, std::string_view method, Handler handler) {
    // The cast is unchecked: it relies on Call finding this entry only for targets whose TypeOf
    // equals `type`. The listener's argument is dropped.
    Handlers()[Key(type, method)] = [h = std::move(handler)](Object& o, std::string_view) {
        h(static_cast<Component&>(o));
    };
}

void ButtonHandlers::RegisterWithArgument(std::string_view type, std::string_view method,
                                          HandlerWithArgument handler) {
    Handlers()[Key(type, method)] = [h = std::move(handler)](Object& o, std::string_view arg) {
        h(static_cast<Component&>(o), arg);
    };
}

bool ButtonHandlers::Has(std::string_view type, std::string_view method) {
    return Handlers().contains(Key(type, method));
}

std::string ButtonHandlers::TypeOf(const Object& target) {
    if (auto* c = dynamic_cast<const Component*>(&target)) return std::string(c->TypeName());
    if (dynamic_cast<const SceneObject*>(&target)) return "SceneObject";
    return "?";
}

bool ButtonHandlers::Call(Object& target, std::string_view method, std::string_view argument) {
    const std::string key = Key(TypeOf(target), method);
    auto it = Handlers().find(key);
    if (it == Handlers().end()) {
        // Keyed by type and method, not by object: two targets of one type lacking the same
        // handler give one log line.
        static std::set<std::string> reported;
        if (reported.insert(key).second)
            Log::Error("No handler \"" + key + "\" registered for a listener on " + target.RefName());
        return false;
    }
    // A copy: the handler may register handlers.
    const Thunk call = it->second;
    call(target, argument);
    return true;
}

// ---------------------------------------------------------------- ClickEvent

void ClickEvent::Invoke() {
    // Listeners may change the lists (or destroy the button): run from copies.
    const std::vector<BoundListener> scene = bound;
    const std::vector<std::function<void()>> code = added_;
    // A target that is gone, even one destroyed by an earlier listener in this loop, gives null
    // and is skipped.
    for (const BoundListener& l : scene)
        if (Object* target = l.target.Get()) ButtonHandlers::Call(*target, l.method, l.argument);
    for (const auto& listener : code)
        if (listener) listener();
}

// ---------------------------------------------------------------- Button

void Button::Fields(FieldVisitor& f) {
    f("interactable", interactable);
    f("targetGraphic", targetGraphic);
    f("normalColor", normalColor);
    f("pressedColor", pressedColor);
    f("disabledColor", disabledColor);
    f("onClick", onClick.bound);
}

void Button::SetInteractable(bool on) {
    interactable = on;
    ApplyTint();
}

Graphic* Button::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return Owner().Get<Graphic>();
}

engine::Color Button::StateColor() const {
    if (!interactable) return disabledColor;
    return IsPressed() ? pressedColor : normalColor;
}

void Button::ApplyTint() {
    if (Graphic* g = TargetGraphic()) g->SetTint(StateColor());
}

void Button::OnPointerDown(const PointerEvent&) {
    pressed_ = true;
    inside_ = true;
    ApplyTint();
}

// inside_ may stay true; IsPressed needs both flags, so the pressed colour goes anyway.
void Button::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerExit(const PointerEvent&) {
    inside_ = false;
    ApplyTint();
}

void Button::OnPointerEnter(const PointerEvent&) {
    inside_ = true;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEvent&) {
    if (!interactable) return;
    // Taken before the listeners run, since `this` may no longer exist once Click returns.
    Ref<Button> self(this);
    Click();
    // The listeners may have switched the button off, or destroyed it.
    if (Button* still = self.Get())
        if (auto* ui = still->GetScene().GetSystem<UiSystem>()) ui->NotifyClick(*still);
}

void Button::OnEnable() {
    tended::Add(*this);
}

void Button::OnDisable() {
    tended::Remove(*this);
    // UiSystem delivers no OnPointerUp to a disabled handler, so a button switched off while held
    // would still look pressed when it comes back.
    pressed_ = inside_ = false;
    ApplyTint();
}

void Button::OnDestroy() {
    // UiSystem::Prepare uses the tended entries without checking them, so a destroyed button must
    // not stay listed.
    tended::Remove(*this);
}

}  // namespace engine
