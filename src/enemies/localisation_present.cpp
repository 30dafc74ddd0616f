/*
 * Makes its owner the parent for what the two spawners emit. The first frame looks up "Camera" and
 * "UI" and starts a wait for the end of that frame; after it, each frame with MapReady set hands
 * the owner to both spawners.
 */
#include "enemies/localisation_present.h"

#include "battle/battle_hub.h"
#include "enemies/controller_spawening.h"
#include "enemies/spawen_manager.h"
#include "platform/core/scene.h"

namespace game {

void LocalisationPresent::Fields(engine::FieldVisitor& f) {
    f("UI", UI);
    f("ControllerSpawener", ControllerSpawener);
    f("Check", Check);
}

void LocalisationPresent::OnFirstFrame() {
    ControllerSpawener = GetScene().Find("Camera");
    UI = GetScene().Find("UI");
    StartRoutine("Checking", Checking());
}

engine::Routine LocalisationPresent::Checking() {
    co_await engine::WaitEndOfFrame{};
    Check = true;
}

void LocalisationPresent::OnFrame() {
    // Check is tested first, so UI is not followed before OnFirstFrame has looked it up.
    if (!Check || !UI->Get<ScreenFlow>()->MapReady) return;
    // A camera without the spawn controller has no spawners to bind.
    const ControllerSpawening* controller =
        ControllerSpawener ? ControllerSpawener->Get<ControllerSpawening>() : nullptr;
    if (!controller) return;
    for (const engine::SceneObject* spawner : {controller->SpawenOne.Get(), controller->SpawenTwo.Get()})
        if (spawner)
            if (auto* s = spawner->Get<SpawenManager>()) s->SpawenLocalisation = &Owner();
}

}  // namespace game
