/*
 * Drives one enemy from chase to drop. The first frame resolves the shared objects and draws the
 * hit number and the diamond; each frame then steps towards the player while FollowPlayer is set.
 * Trigger contacts steer the rest: touching the player halts the chase, and the first weapon
 * contact runs Hit, Credit and the dying routine, with dead_ keeping it to one kill. When the
 * screen flow raises DestroyEnemys, the enemy removes itself without counting a kill.
 */
#include "enemies/enemy_manager.h"

#include <string>

#include "battle/battle_hub.h"
#include "battle/kill_ledger.h"
#include "platform/core/scene.h"
#include "platform/render/animator.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui_text.h"
#include "shared/counter.h"
#include "shared/draws.h"
#include "shared/motion.h"

namespace game {

void EnemyManager::Fields(engine::FieldVisitor& f) {
    f("Manager", Manager);
    f("HitEffect", HitEffect);
    f("BloodLocalisation", BloodLocalisation);
    f("UImanager", UImanager);
    f("Audio", Audio);
    f("Bolt", Bolt);
    f("Player", Player);
    f("FollowPlayer", FollowPlayer);
    f("ValueAdd", ValueAdd);
    f("Diamond", Diamond);
    f("BlueDiamond", BlueDiamond);
    f("RedDiamond", RedDiamond);
    f("GreenDiamond", GreenDiamond);
}

void EnemyManager::OnFirstFrame() {
    engine::Scene& scene = GetScene();
    Manager = scene.Find("GameManager");
    UImanager = scene.Find("UI");
    BloodLocalisation = scene.Find("BloodManager");
    Player = scene.FindWithTag("Player");
    // The drop is settled here, long before any hit. Swapping the two draws would change what a
    // given random sequence yields.
    ValueAdd = DrawInclusive(scene.Rng(), 1, 99);
    Diamond = DrawInclusive(scene.Rng(), 1, 3);
    Audio = Get<engine::AudioSource>();

    // Cached so that the chase needs no lookup each frame. A missing object leaves null, which the
    // later code checks for.
    hub_ = Manager ? Manager->Get<BattleHub>() : nullptr;
    flow_ = UImanager ? UImanager->Get<ScreenFlow>() : nullptr;
    sprite_ = Get<engine::SpriteRenderer>();
    animator_ = Get<engine::Animator>();
}

void EnemyManager::OnFrame() {
    engine::SceneObject& self = Owner();
    // Without a player there is nothing to chase (a scene without one yet).
    if (FollowPlayer && Player && hub_) {
        const engine::Vec3 from = self.Position();
        const engine::Vec3 target = Player->Position();
        // At a speed of 2 and a frame of 0.02 s, the step is 0.04 units.
        const float step = hub_->SpeedEnemy * GetScene().Time().delta;
        const engine::Vec2 to =
            StepTowards(engine::Vec2{from.x, from.y}, engine::Vec2{target.x, target.y}, step);
        self.SetPosition({to.x, to.y, 0.0f});
        // The art faces right. The sprite is only visited when the facing
        // changes: a horde is thousands of sprites far apart in memory.
        const bool flip = target.x < to.x;
        // facingSet_ forces the first write, since facingLeft_ starts false before the sprite has
        // been touched. Both are updated only when a sprite took the flip, so without one the next
        // frame tries again.
        if (!facingSet_ || flip != facingLeft_)
            if (engine::SpriteRenderer* sprite = sprite_.Get()) {
                sprite->flipX = flip;
                facingLeft_ = flip;
                facingSet_ = true;
            }
    }
    if (flow_ && flow_->DestroyEnemys) GetScene().Destroy(&self);
}

void EnemyManager::PlayAudio() {
    if (engine::AudioSource* audio = Audio.Get()) audio->Play();
}

// Called before Hit, which fills in the number. A label that is not turned red keeps the colour it
// has.
void EnemyManager::ShowHitNumber(bool red) {
    engine::SceneObject* label = Bolt.Get();
    if (!label) return;
    label->SetActive(true);
    if (red)
        if (auto* text = label->Get<engine::RichText>()) text->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
}

void EnemyManager::OnTriggerEnter(const engine::Contact& contact) {
    const std::string& tag = contact.otherTag;
    // Only the first weapon contact kills: the corpse stays tagged and
    // touchable for its last half second, and must not count again.
    if (tag == "Bolt" && !dead_) {
        PlayAudio();
        ShowHitNumber(true);
        Hit();
        Credit(contact);
        StartRoutine("AnimationController", AnimationController());
    }
    // These weapons differ from a bolt only in the label's colour and the name the dying routine
    // is started under.
    if ((tag == "ball" || tag == "Fire" || tag == "Spiner") && !dead_) {
        PlayAudio();
        ShowHitNumber(false);
        Hit();
        Credit(contact);
        StartRoutine("BallController", BallController());
    }
    if (tag == "Player") {
        PlayAudio();
        // The enemy stands still from here until OnTriggerExit sets this again.
        FollowPlayer = false;
    }
}

void EnemyManager::OnTriggerExit(const engine::Contact& contact) {
    if (contact.otherTag == "Player") FollowPlayer = true;
}

void EnemyManager::Hit() {
    dead_ = true;
    if (engine::SceneObject* label = Bolt.Get())
        if (auto* text = label->Get<engine::RichText>()) text->SetText(std::to_string(ValueAdd));
    if (engine::Animator* animator = animator_.Get()) animator->Play(kDeathState);
    engine::SceneObject& self = Owner();
    // The blood hangs under BloodLocalisation and not under the enemy, so it does not depend on
    // the corpse staying.
    if (const engine::SceneObject* effect = HitEffect.Get())
        GetScene().Clone(*effect, self.Position(), self.Rotation(), BloodLocalisation.Get());
    if (BattleHub* hub = hub_.Get()) hub->CurrentKilled = CountUp(hub->CurrentKilled);
}

// A kill with no killer object to name still counts in CurrentKilled through Hit, so that total
// can exceed the ledger's.
void EnemyManager::Credit(const engine::Contact& contact) {
    BattleHub* hub = hub_.Get();
    const engine::SceneObject* killer = contact.otherObject.Get();
    if (!hub || !killer) return;
    if (auto* ledger = hub->Owner().Get<KillLedger>()) ledger->Record(*killer);
}

// The dying routine, under the two names it is started by.
engine::Routine EnemyManager::AnimationController() {
    return Dying();
}
engine::Routine EnemyManager::BallController() {
    return Dying();
}

engine::Routine EnemyManager::Dying() {
    // The corpse stays for the wait so the death animation and hit number can be seen. The drop
    // comes before Destroy because it takes the corpse's position and rotation.
    co_await engine::WaitSeconds(kDyingSeconds);
    DropDiamond();
    GetScene().Destroy(&Owner());
}

void EnemyManager::DropDiamond() {
    const ObjectRef* drop = Diamond == 1   ? &BlueDiamond
                            : Diamond == 2 ? &RedDiamond
                            : Diamond == 3 ? &GreenDiamond
                                           : nullptr;
    // A Diamond of 2 picks RedDiamond; a value outside 1 to 3, or a template that is not set,
    // drops nothing.
    if (!drop || !*drop) return;
    engine::SceneObject& self = Owner();
    GetScene().Clone(**drop, self.Position(), self.Rotation(), BloodLocalisation.Get());
}

}  // namespace game
