// The unlock button of the map screen: shown for the selected map while it
// is locked (maps 2 to 6; map 1 is always open), and wired to unlock that
// map. A press hides the map's cover and the button.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class SelectMapManager;

class ManagerAds : public engine::Component {
    HF_COMPONENT(ManagerAds)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    engine::Ref<SelectMapManager> Manager;
    ObjectRef Btn;
    ObjectRef M2, M3, M4, M5, M6;
    bool Active1 = true, Active2 = true, Active3 = true, Active4 = true, Active5 = true;
    bool B1 = false, B2 = false, B3 = false, B4 = false, B5 = false;

    void Fields(engine::FieldVisitor& f) override;

    // Unlock handlers of maps 2 to 6, added to the button by code.
    void Check1();
    void Check2();
    void Check3();
    void Check4();
    void Check5();

protected:
    void OnFrame() override;

private:
    struct Map {
        bool* locked;
        ObjectRef* cover;
        bool* wired;
        void (ManagerAds::*unlock)();
    };
    Map MapAt(int index);  // carousel index 1..5
    void Unlock(int index);
};

}  // namespace game
