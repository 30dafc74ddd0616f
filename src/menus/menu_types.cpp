/*
 * Fills two engine tables for the menus: component types first, then button handlers listed by
 * name. Nothing here creates a component; the calls work on types and member functions given as
 * template arguments. The classes do not enter themselves in these tables, so a new menu component
 * or handler is added by a line in this function.
 */
#include "menus/menu_types.h"

#include "battle/boolean_manager.h"
#include "maps/select_map_manager.h"
#include "menus/ads_manager.h"
#include "menus/audio_bus_switch.h"
#include "menus/audio_checker_player.h"
#include "menus/audio_manager.h"
#include "menus/button_clicks.h"
#include "menus/fade_in.h"
#include "menus/infinity_manager.h"
#include "menus/main_menu.h"
#include "menus/manager_ads.h"
#include "menus/manager_floating_btn.h"
#include "menus/manager_sound_click.h"
#include "menus/mute_key.h"
#include "menus/save_notice.h"
#include "menus/setting_manager.h"
#include "menus/shadow_text.h"
#include "menus/shown_with_screens.h"
#include "menus/splash_manager.h"
#include "menus/transform_face.h"
#include "menus/vibration_feedback.h"
#include "platform/core/scene_file.h"
#include "shared/button_handler.h"

namespace game {

void RegisterMenuTypes() {
    using engine::ComponentTypes;
    ComponentTypes::Register<SplashManager>();
    ComponentTypes::Register<SaveNotice>();
    ComponentTypes::Register<ButtonClicks>();
    ComponentTypes::Register<ManagerFloatingBtn>();
    ComponentTypes::Register<MainMenu>();
    ComponentTypes::Register<MainMenuManager>();
    ComponentTypes::Register<SettingManager>();
    // Works together with AudioBusSwitch below: AudioManager turns objects on and off, and an
    // AudioBusSwitch on such an object then mutes or unmutes its bus.
    ComponentTypes::Register<AudioManager>();
    ComponentTypes::Register<ManagerSoundClick>();
    ComponentTypes::Register<AudioCheckerPlayer>();
    // Not to be confused with ManagerAds on the next line: this one shows adverts, while that one
    // runs the map screen's unlock button.
    ComponentTypes::Register<AdsManager>();
    ComponentTypes::Register<ManagerAds>();
    ComponentTypes::Register<transformFace>();
    ComponentTypes::Register<InfinityManager>();
    ComponentTypes::Register<AudioBusSwitch>();
    ComponentTypes::Register<VibrationFeedback>();
    ComponentTypes::Register<ShownWithScreens>();
    ComponentTypes::Register<MuteKey>();
    ComponentTypes::Register<ShadowText>();
    ComponentTypes::Register<FadeIn>();

    // The string is separate from the method it names. Renaming a method means changing the
    // template argument; the string can stay, and has to if anything still looks the handler up by
    // the old text.
    RegisterHandler<ManagerFloatingBtn, &ManagerFloatingBtn::CheckCenter>("CheckCenter");
    RegisterHandler<ManagerFloatingBtn, &ManagerFloatingBtn::CheckFirst>("CheckFirst");
    RegisterHandler<ManagerFloatingBtn, &ManagerFloatingBtn::CheckFirstMinse>("CheckFirstMinse");
    RegisterHandler<ManagerFloatingBtn, &ManagerFloatingBtn::CheckSecond>("CheckSecond");
    RegisterHandler<ManagerFloatingBtn, &ManagerFloatingBtn::CheckThird>("CheckThird");
    RegisterHandler<MainMenu, &MainMenu::OpenSetting>("OpenSetting");
    RegisterHandler<MainMenu, &MainMenu::ExitSetting>("ExitSetting");
    RegisterHandler<MainMenu, &MainMenu::OpenMessages>("OpenMessages");
    RegisterHandler<MainMenu, &MainMenu::ExitMessages>("ExitMessages");
    // Each switch has one handler for on and one for off instead of a toggle. The off names differ
    // in form, SoundInActive against MusicInactiveActive, so copy them exactly.
    RegisterHandler<SettingManager, &SettingManager::SoundActive>("SoundActive");
    RegisterHandler<SettingManager, &SettingManager::SoundInActive>("SoundInActive");
    RegisterHandler<SettingManager, &SettingManager::MusicActive>("MusicActive");
    RegisterHandler<SettingManager, &SettingManager::MusicInactiveActive>("MusicInactiveActive");
    RegisterHandler<SettingManager, &SettingManager::VibrationActive>("VibrationActive");
    RegisterHandler<SettingManager, &SettingManager::VibrationInactiveActive>("VibrationInactiveActive");
    // ManagerAds has no entries among the handlers because it adds its unlock methods to the
    // button itself while running.
    RegisterHandler<AdsManager, &AdsManager::Showintertitial>("Showintertitial");
    RegisterHandler<AdsManager, &AdsManager::ShowrewardVideo>("ShowrewardVideo");
}

}  // namespace game
