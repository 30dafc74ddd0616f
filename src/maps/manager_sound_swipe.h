// Plays the swipe sound once each time the map screen's title turns to
// another map.
#pragma once

#include "platform/audio/audio.h"
#include "platform/core/component.h"

namespace game {

class SelectMapManager;

class ManagerSoundSwipe : public engine::Component {
    HF_COMPONENT(ManagerSoundSwipe)
public:
    engine::Ref<engine::AudioSource> Swiping;
    engine::Ref<SelectMapManager> Manager;  // its Title is watched
    // Map k's title is still to sound.
    bool Checl1 = true, Checl2 = true, Checl3 = true, Checl4 = true, Checl5 = true, Checl6 = true;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnFrame() override;

private:
    bool* Flag(int map);
};

}  // namespace game
