// Button handlers for adverts: an interstitial, or a rewarded video whose
// end is written to the log (no reward is granted here).
#pragma once

#include <string>

#include "platform/core/component.h"

namespace game {

class AdsManager : public engine::Component {
    HF_COMPONENT(AdsManager)
public:
    void Showintertitial();
    void ShowrewardVideo();

    // The log line of a closed rewarded video.
    static std::string ClosedLine(bool completed, const std::string& advertiser);
};

}  // namespace game
