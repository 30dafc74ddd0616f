// The advertising service: the seam where a real ad network plugs in.
//
// The game needs three operations: initialise once, show an interstitial
// advert (no callback), and show a rewarded video whose end is reported as
// (completed, advertiser). A service may show nothing at all (not loaded, no
// network); the game never depends on an advert being seen.
//
// Implementations here: NoAdverts (switched off: a rewarded video reports
// "skipped" at once) and the in-game stand-in card (adverts_card.h).
#pragma once

#include <functional>
#include <string>

#include "platform/core/scene.h"

namespace engine {

class Adverts : public System {
public:
    using RewardCallback = std::function<void(bool completed, const std::string& advertiser)>;

    virtual void Initialise() = 0;
    virtual void ShowInterstitial() = 0;
    virtual void ShowRewardedVideo(RewardCallback done) = 0;

    // What was asked of the service, for tests and dumps.
    int InterstitialsRequested() const { return interstitials_; }
    int RewardedRequested() const { return rewarded_; }
    bool Initialised() const { return initialised_; }

    // The service of a scene, or nullptr when it has none.
    static Adverts* Of(Scene& scene) { return scene.GetSystem<Adverts>(); }

protected:
    int interstitials_ = 0;
    int rewarded_ = 0;
    bool initialised_ = false;
};

// Adverts switched off: nothing is shown; a rewarded video is skipped at once.
class NoAdverts final : public Adverts {
public:
    void Initialise() override { initialised_ = true; }
    void ShowInterstitial() override { ++interstitials_; }
    void ShowRewardedVideo(RewardCallback done) override {
        ++rewarded_;
        if (done) done(false, "none");
    }
};

}  // namespace engine
