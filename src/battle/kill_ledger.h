// Who killed what: kills counted by the object that dealt the killing blow
// (a clone counts under its template's name, "GunBullet3(Clone)" as
// "GunBullet3"). For balancing the arsenal and for tests that must know that
// every weapon kills; it shows in state dumps and never touches the score.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class KillLedger : public engine::Component {
    HF_COMPONENT(KillLedger)
public:
    void Record(const engine::SceneObject& killer);
    int Kills(std::string_view killer) const;
    const std::map<std::string, int, std::less<>>& All() const { return kills_; }

    void RuntimeState(engine::FieldVisitor& f) override {
        for (auto& [name, count] : kills_) f(name, count);
    }

private:
    std::map<std::string, int, std::less<>> kills_;
};

}  // namespace game
