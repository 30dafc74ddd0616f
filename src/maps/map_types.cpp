/*
 * Makes the map components known by type and their click methods by name. The carousel's handler
 * takes an extra text argument, while the level handlers take none. The quoted names are what a
 * scene's clicks refer to, so they have to change together with the scene files.
 */
#include "maps/map_types.h"

#include "maps/firs_process.h"
#include "maps/levels_manager.h"
#include "maps/manager_sound_swipe.h"
#include "maps/process_managerment.h"
#include "maps/select_map_manager.h"
#include "maps/swipe.h"
#include "platform/core/scene_file.h"
#include "shared/button_handler.h"

namespace game {

// Has to run before a scene that uses these types or handlers is loaded.
void RegisterMapTypes() {
    using engine::ComponentTypes;
    ComponentTypes::Register<swipe>();
    ComponentTypes::Register<ManagerSoundSwipe>();
    ComponentTypes::Register<SelectMapManager>();
    ComponentTypes::Register<LevelsManager>();
    ComponentTypes::Register<ProcessManagerment>();
    ComponentTypes::Register<FirsProcess>();

    // An indicator's listener names the indicator it sits on.
    engine::ButtonHandlers::RegisterWithArgument(swipe::kTypeName, "WhichBtnClicked",
                                                 [](engine::Component& c, std::string_view indicator) {
                                                     // The cast is unchecked and relies on the handler
                                                     // being registered under swipe's own type name. The
                                                     // text argument selects the overload that looks the
                                                     // button up by name.
                                                     static_cast<swipe&>(c).WhichBtnClicked(indicator);
                                                 });

    // "Level" without a digit is map 1, index 0, and "Level6" is index 5. These only choose the
    // template and the header; they do not press play.
    RegisterHandler<LevelsManager, &LevelsManager::Level>("Level");
    RegisterHandler<LevelsManager, &LevelsManager::Level2>("Level2");
    RegisterHandler<LevelsManager, &LevelsManager::Level3>("Level3");
    RegisterHandler<LevelsManager, &LevelsManager::Level4>("Level4");
    RegisterHandler<LevelsManager, &LevelsManager::Level5>("Level5");
    RegisterHandler<LevelsManager, &LevelsManager::Level6>("Level6");

    using P = ProcessManagerment;
    // The leading word is the map and the last digit the level: TwoLevel3 runs Start(1, 3, ...),
    // the third level of the map at index 1.
    RegisterHandler<P, &P::OneLevel1>("OneLevel1");
    RegisterHandler<P, &P::OneLevel2>("OneLevel2");
    RegisterHandler<P, &P::OneLevel3>("OneLevel3");
    RegisterHandler<P, &P::TwoLevel1>("TwoLevel1");
    RegisterHandler<P, &P::TwoLevel2>("TwoLevel2");
    RegisterHandler<P, &P::TwoLevel3>("TwoLevel3");
    RegisterHandler<P, &P::ThreeLevel1>("ThreeLevel1");
    RegisterHandler<P, &P::ThreeLevel2>("ThreeLevel2");
    RegisterHandler<P, &P::ThreeLevel3>("ThreeLevel3");
    RegisterHandler<P, &P::FourLevel1>("FourLevel1");
    RegisterHandler<P, &P::FourLevel2>("FourLevel2");
    RegisterHandler<P, &P::FourLevel3>("FourLevel3");
    RegisterHandler<P, &P::FiveLevel1>("FiveLevel1");
    RegisterHandler<P, &P::FiveLevel2>("FiveLevel2");
    RegisterHandler<P, &P::FiveLevel3>("FiveLevel3");
    RegisterHandler<P, &P::SixLevel1>("SixLevel1");
    RegisterHandler<P, &P::SixLevel2>("SixLevel2");
    RegisterHandler<P, &P::SixLevel3>("SixLevel3");
}

}  // namespace game
