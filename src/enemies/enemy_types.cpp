#include "enemies/enemy_types.h"

#include "enemies/enemy_manager.h"
#include "enemies/spawen_manager.h"
#include "platform/scene_file.h"

namespace game {

void RegisterEnemyTypes() {
    engine::ComponentTypes::Register<SpawenManager>();
    engine::ComponentTypes::Register<EnemyManager>();
}

}  // namespace game
