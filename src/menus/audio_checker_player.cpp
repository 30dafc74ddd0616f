#include "menus/audio_checker_player.h"

#include "battle/ui_manager.h"
#include "platform/scene.h"

namespace game {

void AudioCheckerPlayer::OnFirstFrame() { UIManager = GetScene().Find("UI"); }

void AudioCheckerPlayer::OnFrame() {
    if (UIManager->Get<game::UIManager>()->StopAllAudios) GetScene().Destroy(&Owner());
}

}  // namespace game
