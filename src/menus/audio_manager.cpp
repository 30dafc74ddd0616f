/*
 * Polls the shared flags, so whoever changes one need not notify the objects.
 */
#include "menus/audio_manager.h"

#include "battle/boolean_manager.h"

namespace game {

void AudioManager::OnFrame() {
    Sound->SetActive(BoolM->Sound);
    Music->SetActive(BoolM->Music);
    Vibration->SetActive(BoolM->Vibration);
}

}  // namespace game
