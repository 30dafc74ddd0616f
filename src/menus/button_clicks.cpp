/*
 * Keeps one click observer registered with the UI system while enabled.
 */
#include "menus/button_clicks.h"

#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_events.h"

namespace game {

void ButtonClicks::OnEnable() {
    auto* ui = GetScene().GetSystem<engine::UiSystem>();
    if (!ui || observer_) return;
    // The observer holds a Ref instead of a raw pointer and tests it, so a click after this
    // component is gone plays nothing.
    engine::Ref<ButtonClicks> self(this);
    observer_ = ui->AddClickObserver([self](engine::Button&) {
        if (ButtonClicks* clicks = self.Get())
            if (auto* audio = clicks->Owner().Get<engine::AudioSource>()) audio->Play();
    });
}

void ButtonClicks::OnDisable() {
    if (auto* ui = GetScene().GetSystem<engine::UiSystem>(); ui && observer_)
        ui->RemoveClickObserver(observer_);
    // Zero means not registered; OnEnable tests for it before registering again.
    observer_ = 0;
}

}  // namespace game
