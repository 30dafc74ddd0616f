// The in-game stand-in for an ad network: each advert is a full-screen card
// with a countdown. An interstitial opens a second after it is asked for, as a
// network's does once it has loaded (the game has moved on by then: a death
// has been seen and the finish screen is up); its close button appears when
// the countdown ends. A rewarded video opens at once and can be skipped at any
// time (completed = false) or watched to the end (completed = true, reported
// when the card closes).
#pragma once

#include <string>

#include "platform/core/scene_object.h"
#include "platform/host/adverts.h"

namespace engine {

class StandInAdverts final : public Adverts {
public:
    static constexpr float kInterstitialDelaySeconds = 1.0f;
    static constexpr float kInterstitialSeconds = 3.0f;
    static constexpr float kRewardedSeconds = 5.0f;

    explicit StandInAdverts(Scene& scene) : scene_(scene) {}

    void Initialise() override { initialised_ = true; }
    void ShowInterstitial() override;
    void ShowRewardedVideo(RewardCallback done) override;

    // The card on screen, if any.
    SceneObject* Card() const { return card_.Get(); }
    // An interstitial has been asked for and is still to open.
    bool InterstitialPending() const { return pending_; }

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
    bool pending_ = false;  // an interstitial opens once `pendingLeft_` has run out
    float pendingLeft_ = 0.0f;
    int shown_ = 0;  // picks the advertiser, without touching the game's random source
};

}  // namespace engine
