/*
 * Finds the "UI" object once, then polls its screen flow each frame and destroys its own object
 * when StopAllAudios is set.
 */
#include "menus/audio_checker_player.h"

#include "battle/battle_hub.h"
#include "platform/core/scene.h"

namespace game {

void AudioCheckerPlayer::OnFirstFrame() {
    UIManager = GetScene().Find("UI");
}

void AudioCheckerPlayer::OnFrame() {
    if (UIManager->Get<ScreenFlow>()->StopAllAudios) GetScene().Destroy(&Owner());
}

}  // namespace game
