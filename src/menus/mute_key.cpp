#include "menus/mute_key.h"

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace game {

void MuteKey::OnFrame() {
    const auto* input = GetScene().GetSystem<engine::Input>();
    auto* audio = GetScene().GetSystem<engine::Audio>();
    if (input && audio && input->KeyDown(kKey)) audio->SetAllMuted(!audio->AllMuted());
}

}  // namespace game
