/*
 * Each key press flips the audio system's overall mute and shows a notice that a timed routine
 * hides.
 */
#include "menus/mute_key.h"

#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/ui_text.h"

namespace game {

void MuteKey::OnFrame() {
    const auto* input = GetScene().GetSystem<engine::Input>();
    auto* audio = GetScene().GetSystem<engine::Audio>();
    if (!input || !audio || !input->KeyDown(kKey)) return;
    audio->SetAllMuted(!audio->AllMuted());
    // Reads the state back after the flip, so the notice matches what the audio system reports.
    ShowNotice(audio->AllMuted());
}

// A second press while the notice shows replaces its text and restarts its time.
void MuteKey::ShowNotice(bool muted) {
    engine::SceneObject* notice = Notice.Get();
    if (!notice) return;
    if (engine::Text* text = NoticeText.Get()) text->SetText(muted ? "Sound off" : "Sound on");
    notice->SetActive(true);
    // Without this, a press 1.0 s into a notice would see it vanish 0.5 s later, when the earlier
    // routine ends.
    StopRoutines("HideNotice");
    StartRoutine("HideNotice", HideNotice());
}

engine::Routine MuteKey::HideNotice() {
    co_await engine::WaitSeconds(kNoticeSeconds);
    Notice->SetActive(false);
}

}  // namespace game
