/*
 * Starts a level from its button and leaves a timed routine to set the done flag, which
 * FirsProcess reads every frame.
 */
#include "maps/process_managerment.h"

#include "maps/firs_process.h"
#include "maps/levels_manager.h"
#include "maps/map_texts.h"

namespace game {

void ProcessManagerment::Fields(engine::FieldVisitor& f) {
    f("Btn", Btn);
    f("M1", M1);
    f("M2", M2);
    f("M3", M3);
    f("M4", M4);
    f("M5", M5);
    f("M6", M6);
    f("Manager", Manager);
}

FirsProcess& ProcessManagerment::Panel(int map) const {
    const engine::Ref<FirsProcess>* panels[kMapCount] = {&M1, &M2, &M3, &M4, &M5, &M6};
    return **panels[map];
}

void ProcessManagerment::Start(int map, int level, const char* routine) {
    // Set before the click, so that the play button's listeners find the chosen template in
    // Level1.
    Manager->Level1 = Manager->Levels[static_cast<size_t>(map)];
    Btn->Click();
    StartRoutine(routine, MarkDone(map, level));
}

engine::Routine ProcessManagerment::MarkDone(int map, int level) {
    co_await engine::WaitSeconds(ManagerTime);
    FirsProcess& panel = Panel(map);
    // Maps count from 0 but levels from 1: map 1, level 3 sets LevThreeDone on M2.
    bool* done[3] = {&panel.LevOneDone, &panel.LevTwoDone, &panel.LevThreeDone};
    *done[level - 1] = true;
}

}  // namespace game
