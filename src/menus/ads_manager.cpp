/*
 * Forwards two menu actions to the scene's adverts service; without that service a press does
 * nothing.
 */
#include "menus/ads_manager.h"

#include "platform/core/log.h"
#include "platform/host/adverts.h"

namespace game {

void AdsManager::Showintertitial() {
    if (engine::Adverts* ads = engine::Adverts::Of(GetScene())) ads->ShowInterstitial();
}

void AdsManager::ShowrewardVideo() {
    if (engine::Adverts* ads = engine::Adverts::Of(GetScene()))
        ads->ShowRewardedVideo([](bool completed, const std::string& advertiser) {
            // Captures nothing and calls a static method, so it does not depend on this component
            // still existing when the video closes.
            engine::Log::Info(ClosedLine(completed, advertiser));
        });
}

std::string AdsManager::ClosedLine(bool completed, const std::string& advertiser) {
    return "Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False");
}

}  // namespace game
