// Lets a scene object stand for a whole audio bus: while the object is on,
// the bus plays; switched off, every sound on the bus is muted. The sound
// switch turns the "Sound" object on and off, and with it every effect.
#pragma once

#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace game {

class AudioBusSwitch : public engine::Component {
    HF_COMPONENT(AudioBusSwitch)
public:
    engine::AudioBus bus = engine::AudioBus::Sound;

    void Fields(engine::FieldVisitor& f) override { f("bus", bus); }

protected:
    void OnEnable() override { Mute(false); }
    void OnDisable() override { Mute(true); }

private:
    void Mute(bool muted);
};

}  // namespace game
