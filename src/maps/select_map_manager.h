// The map screen's texts and icons: when the carousel turns to another map,
// its title and description show, its icon is highlighted among the six and
// the header animation plays (once per change).
#pragma once

#include "platform/core/component.h"
#include "platform/render/animator.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace game {

class swipe;

class SelectMapManager : public engine::Component {
    HF_COMPONENT(SelectMapManager)
public:
    engine::Ref<swipe> ManagerValue;  // the carousel whose Number is watched
    engine::Ref<engine::Animator> Header;
    engine::Ref<engine::Image> IconFirst;    // the chosen map's icon, in the header
    engine::Ref<engine::Text> HeaderTitile;  // the chosen map's title
    engine::Ref<engine::Text> HeaderTitle;   // the same, a second label
    engine::Ref<engine::Text> Description;
    engine::Color Black = engine::Color::Black();   // icons of the other maps
    engine::Color Normal = engine::Color::White();  // the selected map's icon
    engine::Ref<engine::Image> P1, P2, P3, P4, P5, P6;
    engine::Ref<engine::Text> Title;  // the selected map's title
    // Map k's display is applied and the carousel has not moved on.
    bool Lev1 = false, Lev2 = false, Lev3 = false, Lev4 = false, Lev5 = false, Lev6 = false;

    void Fields(engine::FieldVisitor& f) override;

    // Map k's icon, k = 0..5.
    engine::Image& Icon(int map) const;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool& Flag(int map);
    void Show(int map);
};

}  // namespace game
