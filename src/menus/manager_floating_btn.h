// The bottom navigation bar: five tabs (home, shop, equipment, death,
// evolve). A pressed tab shows its screen and hides the others; the selected
// tab is the one whose button shows the Active sprite. Four tabs stay locked
// (a lock instead of the icon, presses ignored) until the battle opens them.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace engine {
class Button;
class Sprite;
}  // namespace engine

namespace game {

class BattleHub;

class ManagerFloatingBtn : public engine::Component {
    HF_COMPONENT(ManagerFloatingBtn)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    engine::Ref<BattleHub> Manager;
    ObjectRef FirstBtn, FirstMinseBtn, CenterBtn, SecondBtn, ThirdBtn;  // the tab buttons' images
    ObjectRef LogFirst, LogFirstMinse, LogCenter, LogSecond, LogThird;  // the tab icons (animators)
    ObjectRef LockEvolve, LockShope, LockEquipement, LockDeath;
    ObjectRef TextFirst, TextFirstMinse, TextCenter, TextSecond,
        TextThird;  // shown for the selected tab only
    engine::Ref<engine::Button> BtnCenter, Evolvebtn, shopbtn, equipementbtn, deathbtn;
    engine::Ref<engine::Sprite> Inactive;
    engine::Ref<engine::Sprite> Active;
    bool Evolve = false;
    bool Shop = false;
    bool Equipement = false;
    bool Death = false;

    static constexpr const char* kSelected = "VectorBattleBack";
    static constexpr const char* kIdle = "VectorBattle";

    void Fields(engine::FieldVisitor& f) override;

    // Tab handlers.
    void CheckCenter();      // home
    void CheckFirst();       // shop
    void CheckFirstMinse();  // equipment
    void CheckSecond();      // death
    void CheckThird();       // evolve

protected:
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    enum TabId { kHome, kShop, kEquipment, kDeath, kEvolve, kTabs };
    struct Tab {
        ObjectRef* button;
        ObjectRef* icon;
        ObjectRef* label;
        const bool* unlocked;  // null: always open
        ObjectRef BattleHub::*screen;
    };
    Tab TabOf(int id);
    void Check(int id);
    void CheckFirsts();
    bool Shows(ObjectRef& button, const engine::Ref<engine::Sprite>& sprite) const;
    static void Play(ObjectRef& icon, const char* state);
};

}  // namespace game
