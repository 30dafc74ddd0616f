#include "enemies/enemy_types.h"

#include "enemies/controller_spawening.h"
#include "enemies/destroy_effect.h"
#include "enemies/enemy_manager.h"
#include "enemies/localisation_present.h"
#include "enemies/manager_enemys.h"
#include "enemies/spawen_manager.h"
#include "platform/scene_file.h"
#include "platform/ui_button.h"

namespace game {

void RegisterEnemyTypes() {
    engine::ComponentTypes::Register<SpawenManager>();
    engine::ComponentTypes::Register<ControllerSpawening>();
    engine::ComponentTypes::Register<LocalisationPresent>();
    engine::ComponentTypes::Register<EnemyManager>();
    engine::ComponentTypes::Register<DestroyEffect>();
    engine::ComponentTypes::Register<ManagerEnemys>();

    engine::ButtonHandlers::Register(ControllerSpawening::kTypeName, "StartGame",
                                     [](engine::Component& c) { static_cast<ControllerSpawening&>(c).StartGame(); });
    engine::ButtonHandlers::Register(ControllerSpawening::kTypeName, "StopPause",
                                     [](engine::Component& c) { static_cast<ControllerSpawening&>(c).StopPause(); });
}

}  // namespace game
