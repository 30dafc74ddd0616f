// The screen flow, on "UI": starts a battle from the play button (clone the
// chosen level, 0.7 s later switch everything on), pauses and resumes it,
// shows the finish screen at death, and returns to the main menu from a back
// button (clear the battle, destroy the level, 0.8 s later reset the counters).
#pragma once

#include <string>

#include "battle/battle_hub.h"
#include "platform/core/scene_object.h"

namespace game {

class GameManager;
class TimerManager;
class BooleanManager;
class LevelsManager;
class SpriteWeapons;

class UIManager : public ScreenFlow {
    HF_COMPONENT(UIManager)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    engine::Ref<GameManager> Manager;
    engine::Ref<TimerManager> timer;
    engine::Ref<BooleanManager> Bool;
    engine::Ref<LevelsManager> Level;
    engine::Ref<SpriteWeapons> Weapons;
    ObjectRef Player;
    ObjectRef HelthUI;
    ObjectRef LevelLocalisation;
    ObjectRef CurrentLevel;  // the level clone, looked up by name every frame
    ObjectRef ScreenPause;
    ObjectRef ScreenMainMenu;
    ObjectRef ScreenGamePlay;
    ObjectRef EffectFade;
    ObjectRef EffectFadeGamePlay;
    ObjectRef FinishScreen;
    std::string CheckEvolve;
    std::string Checking;
    std::string CurrentName;
    // FinishScreenB, DestroyEnemys, StopAllAudios and MapReady are in ScreenFlow.

    void Fields(engine::FieldVisitor& f) override;

    // Button handlers.
    void PlayBtn();
    void Pause();
    void Resume();
    void BackBtn();
    void BackFinish();

    // A press of play waits for the 0.7 s start; a back press for the 0.8 s return.
    bool Starting() const { return starting_; }
    bool Leaving() const { return leaving_; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Routine GameStart();
    engine::Routine StartBacking();
    bool LevelInPlace() const;
    void DestroyCurrentLevel();
    void SweepLeftovers();
    void ShowInterstitial();

    // Guards against double presses: a second play while a battle starts or a
    // level is in place, or a second back while leaving, is ignored.
    bool starting_ = false;
    bool leaving_ = false;
    ObjectRef clone_;
};

}  // namespace game
