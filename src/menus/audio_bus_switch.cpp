/*
 * Passes the mute state on to the audio system, if the scene has one.
 */
#include "menus/audio_bus_switch.h"

#include "platform/core/scene.h"

namespace game {

void AudioBusSwitch::Mute(bool muted) {
    if (engine::Audio* audio = GetScene().GetSystem<engine::Audio>()) audio->SetMuted(bus, muted);
}

}  // namespace game
