// Buttons and the click event.
//
// A click event has two kinds of listeners:
//   - scene-bound ones, written in the scene file as a target (a component,
//     or a scene object) and a method name, optionally with an argument:
//       "onClick": [{"target": "GameManager#GameManager", "method": "BtnPause"},
//                   {"target": "Canvas/Shop", "method": "SetActive", "argument": "false"}]
//     The name is looked up among the handlers the game registered for the
//     target's type:
//       ButtonHandlers::Register("GameManager", "BtnPause",
//           [](engine::Component& c) { static_cast<GameManager&>(c).BtnPause(); });
//     Scene objects come with "SetActive" (argument "true" or "false").
//     They are fields, so clones keep them, aimed at the clone's copies.
//   - code-added ones (AddListener); RemoveAllListeners drops only these.
// Invoke runs the scene-bound listeners first, then the code-added ones, in
// the order they were added.
//
// A press (down and up on the button) clicks only while the button is
// interactable; Click() from code always runs the listeners, as invoking
// the event directly does.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_graphic.h"

namespace engine {

class ButtonHandlers {
public:
    using Handler = std::function<void(Component&)>;
    using HandlerWithArgument = std::function<void(Component&, std::string_view argument)>;

    // `type` is the component's type name (HF_COMPONENT's). Registering the
    // same name again replaces the handler.
    static void Register(std::string_view type, std::string_view method, Handler handler);
    static void RegisterWithArgument(std::string_view type, std::string_view method,
                                     HandlerWithArgument handler);
    static bool Has(std::string_view type, std::string_view method);
    // Runs the handler of `method` for the target's type. False (and an error
    // logged, once per name) when there is none.
    static bool Call(Object& target, std::string_view method, std::string_view argument);
    // The type name handlers are registered under: a component's type name,
    // or "SceneObject".
    static std::string TypeOf(const Object& target);
};

// A listener bound in the scene.
struct BoundListener {
    Ref<Object> target;
    std::string method;
    std::string argument;  // passed to handlers registered with an argument

    void Fields(FieldVisitor& f) {
        f("target", target);
        f("method", method);
        f("argument", argument);
    }
};

class ClickEvent {
public:
    std::vector<BoundListener> bound;  // scene-bound, in the scene's order

    void AddListener(std::function<void()> listener) { added_.push_back(std::move(listener)); }
    // Drops the code-added listeners; the scene-bound ones stay.
    void RemoveAllListeners() { added_.clear(); }
    void Invoke();
    size_t AddedCount() const { return added_.size(); }

private:
    std::vector<std::function<void()>> added_;
};

class Button : public Component, public PointerHandler {
    HF_COMPONENT(Button)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // empty: the Image (or any Graphic) on this object
    engine::Color normalColor = engine::Color::White();
    engine::Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    engine::Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};  // dimmed
    ClickEvent onClick;

    void Fields(FieldVisitor& f) override;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool on);
    Graphic* TargetGraphic() const;

    // Runs every listener, interactable or not.
    void Click() { onClick.Invoke(); }
    void Invoke() { onClick.Invoke(); }
    void AddListener(std::function<void()> listener) { onClick.AddListener(std::move(listener)); }
    void RemoveAllListeners() { onClick.RemoveAllListeners(); }

    // Held down with the pointer still on it: drawn in pressedColor.
    bool IsPressed() const { return pressed_ && inside_ && interactable; }
    // The colour the target graphic is tinted with now.
    engine::Color StateColor() const;
    void ApplyTint();

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    void OnPointerExit(const PointerEvent&) override;
    void OnPointerEnter(const PointerEvent&) override;
    bool TakesDrag() const override { return false; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool pressed_ = false;
    bool inside_ = false;
};

}  // namespace engine
