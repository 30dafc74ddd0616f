/*
 * Adds each frame's duration to the elapsed time and writes it to the main label, whose text the
 * two other labels copy. The copy comes before the clock moves, so they trail the main label by
 * one update.
 */
#include "battle/timer_manager.h"

#include <cmath>
#include <cstdio>

#include "platform/core/scene.h"

namespace game {

void TimerManager::Fields(engine::FieldVisitor& f) {
    f("timeRemaining", timeRemaining);
    f("timerIsRunning", timerIsRunning);
    f("timeText", timeText);
    f("timeTextScreenFinish", timeTextScreenFinish);
    f("BestTime", BestTime);
}

void TimerManager::OnFirstFrame() {
    timerIsRunning = true;
}

void TimerManager::OnFrame() {
    timeTextScreenFinish->SetText(timeText->GetText());
    BestTime->SetText(timeText->GetText());
    if (timerIsRunning && timeRemaining > -1.0f) {
        timeRemaining += GetScene().Time().delta;
        DisplayTime(timeRemaining);
    }
}

std::string TimerManager::FormatTime(float timeToDisplay) {
    // For 75.5 s, t is 76.5: one minute and 16 whole seconds, shown as 01:16.
    const float t = timeToDisplay + 1.0f;
    const auto minutes = static_cast<long>(std::floor(t / 60.0f));
    const auto seconds = static_cast<long>(std::floor(std::fmod(t, 60.0f)));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld", minutes, seconds);
    return text;
}

void TimerManager::DisplayTime(float timeToDisplay) {
    timeText->SetText(FormatTime(timeToDisplay));
}

}  // namespace game
