// One zombie or monster: walks straight at the player at the hub's enemy
// speed and faces him, stands while it touches him, and dies on the first
// weapon contact: hit sound, hit number, death animation, blood, one kill,
// and half a second later one diamond and gone. It also removes itself while
// the battle is being cleared. The hub freezes it by disabling it.
#pragma once

#include <string_view>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace engine {
class SpriteRenderer;
class Animator;
}  // namespace engine

namespace game {

class BattleHub;
class ScreenFlow;

class EnemyManager : public engine::Component {
    HF_COMPONENT(EnemyManager)

    // What the chase reads every frame comes first, next to the component's
    // own flags: a horde is thousands of these far apart in memory, and each
    // cache line the chase touches is one more miss.
    engine::Ref<BattleHub> hub_;  // resolved once on the first frame, like the three below
    engine::Ref<ScreenFlow> flow_;
    bool facingSet_ = false;   // the sprite's flip has been set by the chase
    bool facingLeft_ = false;  // and this is what it was set to
    bool dead_ = false;

public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Player;                        // the chase target: the object tagged "Player"
    bool FollowPlayer = true;                // cleared while touching the player
    ObjectRef Manager;                       // "GameManager"
    ObjectRef HitEffect;                     // the blood effect template
    ObjectRef BloodLocalisation;             // "BloodManager": parent of blood and dropped diamonds
    ObjectRef UImanager;                     // "UI"
    engine::Ref<engine::AudioSource> Audio;  // the hit sound, the enemy's own
    ObjectRef Bolt;                          // the hit-number child, hidden until the hit
    int32_t ValueAdd = 0;                    // the hit number, 1..99
    int32_t Diamond = 0;                     // the drop: 1 blue, 2 red, 3 green
    ObjectRef BlueDiamond;
    ObjectRef RedDiamond;
    ObjectRef GreenDiamond;

    static constexpr float kDyingSeconds = 0.5f;  ///< seconds
    static constexpr std::string_view kDeathState = "ZombieDeath";

    void Fields(engine::FieldVisitor& f) override;

    // The first weapon contact has landed; later ones do nothing.
    bool Dead() const { return dead_; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(const engine::Contact& contact) override;
    void OnTriggerExit(const engine::Contact& contact) override;

private:
    void PlayAudio();
    void ShowHitNumber(bool red);
    void Hit();
    // The kill goes into the battle's ledger under the killer's name.
    void Credit(const engine::Contact& contact);
    engine::Routine AnimationController();
    engine::Routine BallController();
    engine::Routine Dying();
    void DropDiamond();

    engine::Ref<engine::SpriteRenderer> sprite_;
    engine::Ref<engine::Animator> animator_;
};

}  // namespace game
