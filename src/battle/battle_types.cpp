/*
 * Ties the names used in scene data to the battle's C++ code through a single function. Component
 * classes are registered by type, while each button handler pairs a class and one of its methods
 * with a string. Every string here is spelled exactly like its method.
 */
#include "battle/battle_types.h"

#include "battle/battle_leftovers.h"
#include "battle/boolean_manager.h"
#include "battle/controller_ui.h"
#include "battle/cs.h"
#include "battle/desktop_controls.h"
#include "battle/game_manager.h"
#include "battle/horde_drill.h"
#include "battle/kill_ledger.h"
#include "battle/timer_manager.h"
#include "battle/ui_manager.h"
#include "platform/core/scene_file.h"
#include "shared/button_handler.h"

namespace game {
void RegisterBattleTypes() {
    using engine::ComponentTypes;
    ComponentTypes::Register<GameManager>();
    ComponentTypes::Register<BooleanManager>();
    ComponentTypes::Register<CS>();
    ComponentTypes::Register<UIManager>();
    ComponentTypes::Register<ControllerUI>();
    ComponentTypes::Register<TimerManager>();
    ComponentTypes::Register<DesktopControls>();
    ComponentTypes::Register<KillLedger>();
    ComponentTypes::Register<HordeDrill>();
    ComponentTypes::Register<BattleLeftovers>();
    // The compiler checks the method but not the string, so renaming a handler also means changing
    // the scenes that bind a click to the old name.
    RegisterHandler<GameManager, &GameManager::BtnPause>("BtnPause");
    RegisterHandler<GameManager, &GameManager::ResumeBtn>("ResumeBtn");
    // The offer's three choices keep separate names, though all three methods do nothing but call
    // CloseOffer.
    RegisterHandler<GameManager, &GameManager::FirstCont>("FirstCont");
    RegisterHandler<GameManager, &GameManager::SecondCont>("SecondCont");
    RegisterHandler<GameManager, &GameManager::ThirdCont>("ThirdCont");
    RegisterHandler<UIManager, &UIManager::PlayBtn>("PlayBtn");
    RegisterHandler<UIManager, &UIManager::Pause>("Pause");
    RegisterHandler<UIManager, &UIManager::Resume>("Resume");
    RegisterHandler<UIManager, &UIManager::BackBtn>("BackBtn");
    RegisterHandler<UIManager, &UIManager::BackFinish>("BackFinish");
}

}  // namespace game
