// The splash loader: a bar that fills a percent at a time, its percentage,
// and a "Loading" label whose dots cycle. Behind the bar the content is
// loaded for real, a few files a frame; the bar only ends once all of it is
// in, and a missing or broken file is named on the splash (and in the log).
#pragma once

#include <string>

#include "platform/core/component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class SplashManager : public engine::Component {
    HF_COMPONENT(SplashManager)
public:
    engine::Ref<engine::Image> FillingBar;
    engine::Ref<engine::Text> Value;
    engine::Ref<engine::Text> Narratore;
    engine::Ref<engine::Text> Problems;  // where missing or broken files are named; may be unbound
    float ValueBar = 0.0f;               ///< percent
    std::string CurrentChecking = "Loading";
    bool GameLoaded = false;

    static constexpr float kStepSeconds = 0.05f;
    static constexpr float kTextSeconds = 0.3f;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Routine FillingController();
    engine::Routine TextNarrator();
    void ShowProblems();

    size_t problemsShown_ = 0;
};

}  // namespace game
