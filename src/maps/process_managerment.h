// The eighteen level buttons' handlers: each takes its map's level template,
// presses play, and half a second later marks the level done on the map's
// progress panel. Progress lives in memory only.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/ui_button.h"

namespace game {

class FirsProcess;
class LevelsManager;

class ProcessManagerment : public engine::Component {
    HF_COMPONENT(ProcessManagerment)
public:
    engine::Ref<engine::Button> Btn;  // the play button
    engine::Ref<FirsProcess> M1, M2, M3, M4, M5, M6;
    float ManagerTime = 0.5f;  ///< seconds: from the press to the level's done mark
    engine::Ref<LevelsManager> Manager;

    void Fields(engine::FieldVisitor& f) override;

    void OneLevel1() { Start(0, 1, "CheckDoneOne"); }
    void OneLevel2() { Start(0, 2, "CheckLevel2"); }
    void OneLevel3() { Start(0, 3, "CheckLevelOneThree"); }
    void TwoLevel1() { Start(1, 1, "CheckleevlTwoOne"); }
    void TwoLevel2() { Start(1, 2, "CheckLevTwo"); }
    void TwoLevel3() { Start(1, 3, "CheckLevelTwoThree"); }
    void ThreeLevel1() { Start(2, 1, "Lev3One"); }
    void ThreeLevel2() { Start(2, 2, "Lev3Two"); }
    void ThreeLevel3() { Start(2, 3, "Lev3Three"); }
    void FourLevel1() { Start(3, 1, "CheckLev41"); }
    void FourLevel2() { Start(3, 2, "CheckLev42"); }
    void FourLevel3() { Start(3, 3, "CheckLev43"); }
    void FiveLevel1() { Start(4, 1, "checkLev51"); }
    void FiveLevel2() { Start(4, 2, "checkLev52"); }
    void FiveLevel3() { Start(4, 3, "checkLev53"); }
    void SixLevel1() { Start(5, 1, "check61"); }
    void SixLevel2() { Start(5, 2, "check62"); }
    void SixLevel3() { Start(5, 3, "check63"); }

    // Map m's progress panel, m = 0..5.
    FirsProcess& Panel(int map) const;

private:
    void Start(int map, int level, const char* routine);
    engine::Routine MarkDone(int map, int level);
};

}  // namespace game
