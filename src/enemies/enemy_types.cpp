/*
 * Enters the enemy component types in the engine's type registry and ties two button handlers of
 * ControllerSpawening to their names.
 */
#include "enemies/enemy_types.h"

#include "enemies/controller_spawening.h"
#include "enemies/destroy_effect.h"
#include "enemies/enemy_manager.h"
#include "enemies/localisation_present.h"
#include "enemies/manager_enemys.h"
#include "enemies/spawen_manager.h"
#include "platform/core/scene_file.h"
#include "shared/button_handler.h"

namespace game {

void RegisterEnemyTypes() {
    // Types are listed by hand, so a new enemy component needs its own line here.
    engine::ComponentTypes::Register<SpawenManager>();
    engine::ComponentTypes::Register<ControllerSpawening>();
    engine::ComponentTypes::Register<LocalisationPresent>();
    engine::ComponentTypes::Register<EnemyManager>();
    engine::ComponentTypes::Register<DestroyEffect>();
    engine::ComponentTypes::Register<ManagerEnemys>();

    // The compiler checks the method but not the quoted name.
    RegisterHandler<ControllerSpawening, &ControllerSpawening::StartGame>("StartGame");
    RegisterHandler<ControllerSpawening, &ControllerSpawening::StopPause>("StopPause");
}

}  // namespace game
