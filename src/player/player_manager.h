// The player's body. While a battle runs it keeps the health display and the
// shot origin with the player, fires his bolt once per reload cycle of the
// battle hub, and costs half a health point whenever an enemy starts touching
// him. A death marker shows while the health bar is empty. The hub switches
// it off (and stops the player's body) whenever the battle is frozen.
#pragma once

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"

namespace game {

class BattleHub;
class BooleanManager;

class PlayerManager : public engine::Component {
    HF_COMPONENT(PlayerManager)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    engine::Ref<BattleHub> Manager;
    engine::Ref<BooleanManager> Bool;
    engine::Ref<engine::AudioSource> EffectArrow;  // the shot
    engine::Ref<engine::AudioSource> AudioHeat;    // the hurt sound
    ObjectRef Death;                               // active exactly while the health bar is empty
    ObjectRef SpawenShoot;                         // the shot origin, kept on the player
    ObjectRef ContainerWap;                        // parent of the fired bolts
    engine::Vec3 Offest;                           // of the health display from the player
    engine::Vec3 rb;                               // the health display's follow velocity
    ObjectRef Bolts;                               // the bolt template
    ObjectRef UI;                                  // the health display

    // Health lost per enemy contact.
    static constexpr float kContactDamage = 0.5f;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnFrame() override;
    void OnTriggerEnter(const engine::Contact& contact) override;

private:
    void HitBolts();
};

}  // namespace game
