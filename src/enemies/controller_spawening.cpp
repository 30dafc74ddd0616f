#include "enemies/controller_spawening.h"

#include "battle/battle_hub.h"
#include "enemies/spawen_manager.h"

namespace game {

void ControllerSpawening::Fields(engine::FieldVisitor& f) {
    f("Spawner", Spawner);
    f("Manager", Manager);
    f("Managers", Managers);
    f("SpawenOne", SpawenOne);
    f("SpawenTwo", SpawenTwo);
    f("CheckWork", CheckWork);
    f("KeepingGame", KeepingGame);
}

void ControllerSpawening::OnFrame() {
    if (KeepingGame) Managers->ResumeBtn();
    if (!Manager->MapReady) {
        Spawner->SetActive(false);
        CheckWork = true;
    }
    if (Manager->MapReady) {
        SpawenManager& one = *SpawenOne->Get<SpawenManager>();
        SpawenManager& two = *SpawenTwo->Get<SpawenManager>();
        // Whatever the last battle left (a rest cut short, a spawner switched
        // off by a freeze or a zone), every level starts as the first one did.
        if (CheckWork) {
            one.ReadyForLevel();
            two.ReadyForLevel();
        }
        Spawner->SetActive(true);
        if (CheckWork) {
            StartRoutine("SpaweningManager", one.SpaweningManager());
            StartRoutine("SpaweningManager", two.SpaweningManager());
            StartRoutine("stopSpawning", one.stopSpawning());
            StartRoutine("stopSpawning", two.stopSpawning());
            CheckWork = false;
        }
    }
}

}  // namespace game
