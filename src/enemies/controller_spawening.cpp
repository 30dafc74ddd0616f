#include "enemies/controller_spawening.h"

#include "battle/game_manager.h"
#include "battle/ui_manager.h"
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
        Spawner->SetActive(true);
        if (CheckWork) {
            SpawenManager& one = *SpawenOne->Get<SpawenManager>();
            SpawenManager& two = *SpawenTwo->Get<SpawenManager>();
            StartRoutine("SpaweningManager", one.SpaweningManager());
            StartRoutine("SpaweningManager", two.SpaweningManager());
            StartRoutine("stopSpawning", one.stopSpawning());
            StartRoutine("stopSpawning", two.stopSpawning());
            CheckWork = false;
        }
    }
}

}  // namespace game
