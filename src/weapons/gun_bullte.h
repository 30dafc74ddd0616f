// One bullet of the M45-7A: flies straight at its target point (captured once,
// when it starts) at a fixed speed, nose first, and is gone on arrival, on
// touching an enemy, or four seconds after it was fired. The hit itself is
// the enemy's business: it reacts to the bullet's tag.
//
// The bullet templates are tagged "Bolt", like the player's own shot: an
// enemy takes a "Bolt" hit as a shot to the head (its hit number turns red),
// which is what this gun is sold on; "ball", "Fire" and "Spiner" are the
// blunt, burning and cutting weapons.
#pragma once

#include <array>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"

namespace game {

class GunBullte : public engine::Component {
    HF_COMPONENT(GunBullte)
public:
    static constexpr float kSpeed = 7.0f;
    static constexpr float kLifetime = 4.0f;
    // The target point of each Sec flag, Sec1 first. Four of the names end
    // in a blank, as the scene has them.
    static constexpr std::array<std::string_view, 6> kTargetNames = {
        "SpaweningPoints0",  "SpaweningPoints1 ", "SpaweningPoints2 ",
        "SpaweningPoints3 ", "SpaweningPoints4 ", "SpaweningPoints5",
    };

    engine::Ref<engine::SceneObject> FollowPoint;  // the target point; looked up by a Sec flag
    bool Sec1 = false, Sec2 = false, Sec3 = false, Sec4 = false, Sec5 = false, Sec6 = false;
    engine::Vec3 Pos;  // where the target point was when the bullet started

    void Fields(engine::FieldVisitor& f) override;
    void RuntimeState(engine::FieldVisitor& f) override { f("Pos", Pos); }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(const engine::Contact& contact) override;

private:
    engine::Routine Destri();
};

}  // namespace game
