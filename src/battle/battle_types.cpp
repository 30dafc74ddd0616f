#include "battle/battle_types.h"

#include "battle/boolean_manager.h"
#include "battle/controller_ui.h"
#include "battle/cs.h"
#include "battle/game_manager.h"
#include "battle/timer_manager.h"
#include "battle/ui_manager.h"
#include "maps/levels_manager.h"
#include "menus/manager_floating_btn.h"
#include "menus/splash_manager.h"
#include "platform/scene_file.h"
#include "platform/ui_button.h"

namespace game {
namespace {

template <class T, void (T::*Method)()>
void Handler(const char* name) {
    engine::ButtonHandlers::Register(T::kTypeName, name, [](engine::Component& c) { (static_cast<T&>(c).*Method)(); });
}

}  // namespace

void RegisterBattleTypes() {
    using engine::ComponentTypes;
    ComponentTypes::Register<GameManager>();
    ComponentTypes::Register<BooleanManager>();
    ComponentTypes::Register<CS>();
    ComponentTypes::Register<UIManager>();
    ComponentTypes::Register<ControllerUI>();
    ComponentTypes::Register<TimerManager>();
    // Counterparts of the menus and maps, for the fields the battle uses.
    ComponentTypes::Register<ManagerFloatingBtn>();
    ComponentTypes::Register<SplashManager>();
    ComponentTypes::Register<LevelsManager>();

    Handler<GameManager, &GameManager::BtnPause>("BtnPause");
    Handler<GameManager, &GameManager::ResumeBtn>("ResumeBtn");
    Handler<GameManager, &GameManager::FirstCont>("FirstCont");
    Handler<GameManager, &GameManager::SecondCont>("SecondCont");
    Handler<GameManager, &GameManager::ThirdCont>("ThirdCont");
    Handler<UIManager, &UIManager::PlayBtn>("PlayBtn");
    Handler<UIManager, &UIManager::Pause>("Pause");
    Handler<UIManager, &UIManager::Resume>("Resume");
    Handler<UIManager, &UIManager::BackBtn>("BackBtn");
    Handler<UIManager, &UIManager::BackFinish>("BackFinish");
}

}  // namespace game
