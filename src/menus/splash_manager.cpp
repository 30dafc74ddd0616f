/*
 * Runs the bar and its label as two routines that restart themselves each round, while OnFrame
 * loads content and draws the bar. They share ValueBar, which the filling routine raises and
 * OnFrame reads, and GameLoaded, which OnFrame sets at a full bar to end both.
 */
#include "menus/splash_manager.h"

#include "platform/core/scene.h"
#include "platform/render/preloader.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace game {

void SplashManager::Fields(engine::FieldVisitor& f) {
    f("FillingBar", FillingBar);
    f("Value", Value);
    f("Narratore", Narratore);
    f("Problems", Problems);
    f("ValueBar", ValueBar);
    f("CurrentChecking", CurrentChecking);
    f("GameLoaded", GameLoaded);
}

void SplashManager::OnFirstFrame() {
    StartRoutine("FillingController", FillingController());
    StartRoutine("TextNarrator", TextNarrator());
}

engine::Routine SplashManager::FillingController() {
    if (GameLoaded) co_return;
    co_await engine::WaitSeconds(kStepSeconds);
    // From 0, whole steps stay exact in a float, so the hundredth gives 100 / 100 = 1.0 and
    // OnFrame's equality test holds.
    ValueBar += 1.0f;
    co_await engine::WaitEndOfFrame();
    StartRoutine("FillingController", FillingController());
}

engine::Routine SplashManager::TextNarrator() {
    // GameLoaded is read once a round, so a round under way when loading ends still writes its
    // remaining dots.
    if (GameLoaded) co_return;
    co_await engine::WaitSeconds(kTextSeconds);
    Narratore->SetText(CurrentChecking);
    co_await engine::WaitSeconds(kTextSeconds);
    Narratore->SetText(CurrentChecking + ".");
    co_await engine::WaitSeconds(kTextSeconds);
    Narratore->SetText(CurrentChecking + "..");
    co_await engine::WaitSeconds(kTextSeconds);
    Narratore->SetText(CurrentChecking + "...");
    co_await engine::WaitEndOfFrame();
    StartRoutine("TextNarrator", TextNarrator());
}

void SplashManager::OnFrame() {
    if (GameLoaded) return;
    engine::Preloader* loader = engine::Preloader::Of(GetScene());
    if (loader) loader->Step();
    FillingBar->SetFillAmount(ValueBar / 100.0f);
    Value->SetText(std::to_string(static_cast<int>(ValueBar)) + "%");
    if (FillingBar->FillAmount() == 1.0f) {
        // The bar keeps its pace; whatever a slow disk has left is loaded
        // now, so the menu never opens on missing art.
        if (loader) loader->Finish();
        GameLoaded = true;
    }
    // Stays after Finish: the next frame returns at the top, so problems that Finish turns up can
    // be shown only now.
    ShowProblems();
}

void SplashManager::ShowProblems() {
    engine::Preloader* loader = engine::Preloader::Of(GetScene());
    // The text is rebuilt only when the number of problems changes; 0 == 0 leaves the label alone
    // while nothing has failed.
    if (!Problems || !loader || loader->Problems().size() == problemsShown_) return;
    problemsShown_ = loader->Problems().size();
    std::string text = "Some game files could not be loaded:";
    constexpr size_t kShown = 6;  // the log has all of them
    // Eight problems give six lines here and "2 more" below.
    for (size_t i = 0; i < problemsShown_ && i < kShown; ++i) text += "\n" + loader->Problems()[i];
    if (problemsShown_ > kShown)
        text += "\n... and " + std::to_string(problemsShown_ - kShown) + " more (see the log)";
    Problems->SetText(text);
}

}  // namespace game
