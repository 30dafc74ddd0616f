// The in-game stand-in for an ad network: each advert is a full-screen card
// with a countdown. An interstitial's close button appears when the countdown
// ends; a rewarded video can be skipped at any time (completed = false) or
// watched to the end (completed = true, reported when the card closes).
#pragma once

#include <string>

#include "platform/adverts.h"
#include "platform/scene_object.h"

namespace engine {

class StandInAdverts final : public Adverts {
public:
    static constexpr float kInterstitialSeconds = 3.0f;
    static constexpr float kRewardedSeconds = 5.0f;

    explicit StandInAdverts(Scene& scene) : scene_(scene) {}

    void Initialise() override { initialised_ = true; }
    void ShowInterstitial() override;
    void ShowRewardedVideo(RewardCallback done) override;

    // The card on screen, if any.
    SceneObject* Card() const { return card_.Get(); }

    void EndFrame(Scene& scene) override;

private:
    void Open(bool rewarded, RewardCallback done);
    void Close(bool completed);
    void Refresh();

    Scene& scene_;
    Ref<SceneObject> card_;
    Ref<SceneObject> countdownLabel_;
    Ref<SceneObject> closeButton_;
    RewardCallback done_;
    bool isRewarded_ = false;
    float remaining_ = 0.0f;
    int shown_ = 0;  // picks the advertiser, without touching the game's random source
};

}  // namespace engine
