/*
 * Rewrites the volume each frame, replacing any value set elsewhere.
 */
#include "menus/manager_sound_click.h"

#include "platform/audio/audio.h"

namespace game {

void ManagerSoundClick::OnFrame() {
    Get<engine::AudioSource>()->volume = Sound->ActiveSelf() ? Value : 0.0f;
}

}  // namespace game
