/*
 * Keeps the health display and shot origin on the player during a battle, fires bolts when the
 * hub's flags allow it, and takes health off on contact with an enemy. Manager and Bool gate all
 * of it, while the death marker is updated outside battles too.
 */
#include "player/player_manager.h"

#include "battle/battle_hub.h"
#include "battle/boolean_manager.h"
#include "platform/core/scene.h"
#include "shared/damped_follow.h"

namespace game {

void PlayerManager::Fields(engine::FieldVisitor& f) {
    f("Manager", Manager);
    f("Bool", Bool);
    f("EffectArrow", EffectArrow);
    f("AudioHeat", AudioHeat);
    f("Death", Death);
    f("SpawenShoot", SpawenShoot);
    f("ContainerWap", ContainerWap);
    f("Offest", Offest);
    f("rb", rb);
    f("Bolts", Bolts);
    f("UI", UI);
}

// A body that is not wired to a battle (a bare rig of the hub) has nothing to do.
void PlayerManager::OnFrame() {
    if (!Manager || !Bool) return;
    if (Bool->GameStart) {
        const engine::Vec3 at = Owner().Position();
        UI->SetPosition(DampedFollow(at, at + Offest, rb, 0.0f, kUnlimitedSpeed, GetScene().Time().delta));
        // Comes before HitBolts, which clones the bolt at this object's position, so the shot
        // leaves from where the player is now.
        SpawenShoot->SetPosition(at);
        HitBolts();
    }
    Death->SetActive(Manager->HealthBar->FillAmount() == 0.0f);
}

void PlayerManager::HitBolts() {
    // Both hub flags must be set in the same frame for a shot; this method reads them and changes
    // neither.
    if (!Manager->AvailabelWeapon || !Manager->SpawnObject) return;
    GetScene().Clone(*Bolts, SpawenShoot->Position(), 0.0f, ContainerWap.Get());
    EffectArrow->Play();
}

void PlayerManager::OnTriggerEnter(const engine::Contact& contact) {
    if (contact.otherTag != "Enemy" || !Manager || !Bool || !Bool->GameStart) return;
    AudioHeat->Play();
    Manager->Health -= kContactDamage;
}

}  // namespace game
