// The battle clock: counts up the seconds of play while running and shows
// them as mm:ss, mirrored into the finish screen and a second label.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/ui/ui_text.h"

namespace game {

class TimerManager : public engine::Component {
    HF_COMPONENT(TimerManager)
public:
    float timeRemaining = 10.0f;  // elapsed seconds (it counts up)
    bool timerIsRunning = false;
    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::Text> timeTextScreenFinish;
    engine::Ref<engine::Text> BestTime;

    void Fields(engine::FieldVisitor& f) override;

    // "{0:00}:{1:00}" of a time shown one second ahead (0 s shows 00:01).
    static std::string FormatTime(float timeToDisplay);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void DisplayTime(float timeToDisplay);
};

}  // namespace game
