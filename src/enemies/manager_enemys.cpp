#include "enemies/manager_enemys.h"

#include <string>

#include "enemies/spawen_manager.h"
#include "loot/manager_mecanique.h"
#include "platform/core/scene.h"
#include "platform/store/prefs.h"

namespace game {

void ManagerEnemys::Fields(engine::FieldVisitor& f) {
    f("ManagerSpawn", ManagerSpawn);
    f("Monsters", Monsters);
    f("Blooding", Blooding);
    f("ManagerMec", ManagerMec);
    f("Stop", Stop);
}

// Touches come in the physics step and Stop is cleared at the end of the
// frame, so a frame adds one step however many diamonds it touched.
void ManagerEnemys::OnFrame() {
    if (!Stop) return;
    ManagerMec->LevelLevel += kScoreStep;
    GetScene().Store().SetFloat("Score", ManagerMec->LevelLevel);
}

void ManagerEnemys::OnTriggerEnter(const engine::Contact& contact) {
    const std::string& tag = contact.otherTag;
    if (tag == "Diamond") {
        Stop = true;
        StartRoutine("AddScore", AddScore());
    }
    if (tag == "Enemy") {
        engine::SceneObject& self = Owner();
        GetScene().Clone(*Blooding, self.Position(), self.Rotation(), &self);
    }
    if (tag == "ZoneZombie") StartRoutine("Spawning", Spawning());
    if (tag == "ZoneMonsters") StartRoutine("SpawningM", SpawningM());
}

void ManagerEnemys::OnTriggerExit(const engine::Contact& contact) {
    if (contact.otherTag == "ZoneZombie") StartRoutine("Spawning", Spawning());
    if (contact.otherTag == "ZoneMonsters") StartRoutine("SpawningM", SpawningM());
}

engine::Routine ManagerEnemys::AddScore() {
    co_await engine::WaitEndOfFrame{};
    Stop = false;
}

engine::Routine ManagerEnemys::Spawning() {
    return Kick(ManagerSpawn);
}
engine::Routine ManagerEnemys::SpawningM() {
    return Kick(Monsters);
}

// Enabling a disabled spawner starts one more emission loop and one more rest
// loop; disabling it again leaves them running.
engine::Routine ManagerEnemys::Kick(engine::Ref<SpawenManager> spawner) {
    co_await engine::WaitEndOfFrame{};
    spawner->SetEnabled(true);
    co_await engine::WaitSeconds(kKickTime);
    spawner->SetEnabled(false);
}

}  // namespace game
