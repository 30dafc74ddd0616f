// Holds the level templates of the six maps and the one the next battle
// clones (Level1). The choose button is kept wired to the map the carousel
// shows, and ButtonsActive shows only while the carousel is on the map whose
// icon IconLevels holds.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"

namespace game {

class swipe;
class SelectMapManager;

class LevelsManager : public engine::Component {
    HF_COMPONENT(LevelsManager)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Level1;  // a template: the level of the next battle
    engine::Ref<swipe> ManagerS;
    engine::Ref<SelectMapManager> Map;
    engine::Ref<engine::Image> IconLevels;
    engine::Ref<engine::Button> Swip;  // the choose button
    ObjectRef ButtonsActive;
    // The choose button still has to be wired to map k.
    bool M1 = true, M2 = true, M3 = true, M4 = true, M5 = true, M6 = true;
    std::vector<ObjectRef> Levels;  // the level template of each map

    void Fields(engine::FieldVisitor& f) override;

    // The level binders of maps 1 to 6.
    void Level() { Bind(0); }
    void Level2() { Bind(1); }
    void Level3() { Bind(2); }
    void Level4() { Bind(3); }
    void Level5() { Bind(4); }
    void Level6() { Bind(5); }

protected:
    void OnFrame() override;

private:
    bool& Flag(int map);
    void Bind(int map);
};

}  // namespace game
