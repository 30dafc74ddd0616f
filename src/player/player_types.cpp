#include "player/player_types.h"

#include "platform/scene_file.h"
#include "player/player_manager.h"

namespace game {

void RegisterPlayerTypes() { engine::ComponentTypes::Register<PlayerManager>(); }

}  // namespace game
