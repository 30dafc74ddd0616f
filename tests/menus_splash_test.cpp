// The splash loader: the bar's pace and labels, the cycling "Loading" text,
// and the real loading behind it naming a missing or broken file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menus/shadow_text.h"
#include "menus/splash_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/assets.h"
#include "platform/render/preloader.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "support/scratch.h"

namespace {

// The smallest scene a SplashManager can run in: one screen object, one image and three texts
// under it, wired to its public fields by hand. The scene owns all of them, so the raw pointers
// are good only while this struct lives.
struct SplashScene {
    engine::Scene scene;
    game::SplashManager* splash{};
    engine::Image* bar{};
    engine::Text *value{}, *narrator{}, *problems{};

    SplashScene() {
        engine::SceneObject& screen = scene.Create("Splash");
        splash = &screen.Add<game::SplashManager>();
        bar = &scene.Create("Bar", &screen).Add<engine::Image>();
        value = &scene.Create("Percent", &screen).Add<engine::Text>();
        narrator = &scene.Create("Loading", &screen).Add<engine::Text>();
        problems = &scene.Create("Problems", &screen).Add<engine::Text>();
        // The starting text matches no step of the "Loading" cycle, so a test can tell the
        // untouched label from one the splash has already written.
        narrator->SetText("Starting up");
        splash->FillingBar = bar;
        splash->Value = value;
        splash->Narratore = narrator;
        splash->Problems = problems;
    }
};

TEST(Splash, TheFirstFrameShowsAnEmptyBarAndTheSceneText) {
    SplashScene s;
    s.scene.RunFrame(1.0 / 60.0);
    EXPECT_EQ(s.bar->FillAmount(), 0.0f);
    EXPECT_EQ(s.value->GetText(), "0%");
    EXPECT_EQ(s.narrator->GetText(), "Starting up");
    EXPECT_FALSE(s.splash->GameLoaded);
}

// One frame length in seconds, with the window of summed frame time in which the bar has to finish
// at that frame length.
struct Pace {
    double dt;
    double minSeconds, maxSeconds;  // when "100%" shows
};

class SplashPace : public ::testing::TestWithParam<Pace> {};

// The percentage counts up one at a time to exactly "100%", the flag rises
// in the frame that shows it, and nothing changes after that.
TEST_P(SplashPace, CountsToAHundredInStepsOfOne) {
    const Pace pace = GetParam();
    SplashScene s;
    // Starting at -1 means the first percentage read may be 0 but not 1: even the first frame
    // can't skip a step.
    int last = -1;
    double loadedAt = -1.0;
    double t = 0.0;
    // The frame cap ends the loop if loading never finishes. loadedAt then stays at -1 and fails
    // the minSeconds check below, so a stuck bar is a failure and not a hang.
    for (int frame = 0; frame < 2000 && loadedAt < 0.0; ++frame) {
        s.scene.RunFrame(pace.dt);
        t += pace.dt;
        const std::string text = s.value->GetText();
        ASSERT_EQ(text.back(), '%');
        // std::stoi reads the leading digits and stops at the percent sign, so "37%" gives 37.
        const int shown = std::stoi(text);
        ASSERT_TRUE(shown == last || shown == last + 1) << last << " -> " << shown;
        ASSERT_LE(shown, 100);
        EXPECT_FLOAT_EQ(s.bar->FillAmount(), shown / 100.0f);
        // Checked in both directions: the flag must be down at 99 and up at 100, in the same frame
        // as the text.
        EXPECT_EQ(s.splash->GameLoaded, shown == 100) << shown;
        if (s.splash->GameLoaded) loadedAt = t;
        last = shown;
    }
    EXPECT_GE(loadedAt, pace.minSeconds);
    EXPECT_LE(loadedAt, pace.maxSeconds);
    for (int frame = 0; frame < 120; ++frame) s.scene.RunFrame(pace.dt);
    EXPECT_EQ(s.value->GetText(), "100%");
    EXPECT_EQ(s.bar->FillAmount(), 1.0f);
    EXPECT_TRUE(s.splash->GameLoaded);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, SplashPace,
                         ::testing::Values(Pace{1.0 / 60.0, 5.0, 6.0},  // a step every 0.05 s, one frame more
                                           Pace{0.02, 5.0, 6.1},
                                           Pace{0.1, 10.0, 10.2}));  // under 20 fps: a step a frame

TEST(Splash, TheLoadingLabelCyclesItsDotsEveryThreeTenthsOfASecond) {
    SplashScene s;
    std::vector<std::string> seen;
    std::vector<double> changedAt;
    double t = 0.0;
    for (int frame = 0; frame < 3 * 60; ++frame) {
        s.scene.RunFrame(1.0 / 60.0);
        t += 1.0 / 60.0;
        // Records changes only. Until the first one there is no earlier entry to compare with, so
        // the label is held against the scene's text instead; after that, against the last text
        // recorded.
        if (seen.empty() ? s.narrator->GetText() != "Starting up" : s.narrator->GetText() != seen.back()) {
            seen.push_back(s.narrator->GetText());
            changedAt.push_back(t);
        }
    }
    const std::vector<std::string> cycle{"Loading", "Loading.", "Loading..", "Loading..."};
    // Three seconds hold at most ten changes 0.3 s apart; asking for eight covers two full cycles
    // and leaves slack for changes that wait for the next frame.
    ASSERT_GE(seen.size(), 8u);
    // The index wraps at four, so entry 4 must be "Loading" with no dots again.
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cycle[i % 4]) << i;
    EXPECT_NEAR(changedAt[0], 0.3, 1.5 / 60.0);
    for (size_t i = 1; i < changedAt.size(); ++i)
        EXPECT_NEAR(changedAt[i] - changedAt[i - 1], 0.3, 2.5 / 60.0) << i;
}

TEST(Splash, ACycleUnderWayWhenTheBarFillsEndsOnThreeDots) {
    SplashScene s;
    // At this frame rate the bar is full within six seconds, as the pace test requires, so the
    // label gets about four more seconds in which it has to hold still.
    for (int frame = 0; frame < 10 * 60; ++frame) s.scene.RunFrame(1.0 / 60.0);
    ASSERT_TRUE(s.splash->GameLoaded);
    EXPECT_EQ(s.narrator->GetText(), "Loading...");
    EXPECT_TRUE(s.splash->CurrentChecking == "Loading");
}

// Real content behind the bar: a good file, a broken one and a sprite whose
// image is missing. The splash names the two bad ones, the log has them, and
// the bar still ends.
TEST(Splash, AMissingOrBrokenFileIsNamedOnTheSplashAndInTheLog) {
    test::ScratchContent dir;
    dir.Svg("good", 8, 8, "#f00");
    // Both files exist and can be read, but their content can't be decoded: a tag that is never
    // closed, and a RIFF opening with no wave behind it.
    dir.Write("art/broken.svg", "<svg this is not svg");
    dir.Write("sounds/hiss.wav", "RIFF....not a wave");

    std::vector<std::string> warnings;
    const int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view line) {
        // The line arrives as a view, so its text is copied into a string of the test's own.
        if (level != engine::LogLevel::Info) warnings.emplace_back(line);
    });
    SplashScene s;
    engine::Assets assets(dir.Root());
    engine::Preloader loader(assets, 1);
    const engine::SystemHandle assetsSystem = s.scene.AddSystem(assets);
    const engine::SystemHandle loaderSystem = s.scene.AddSystem(loader);
    for (int frame = 0; frame < 8 * 60 && !s.splash->GameLoaded; ++frame) s.scene.RunFrame(1.0 / 60.0);
    // The sink writes into a local vector by reference, so it has to be gone before that vector
    // is.
    engine::Log::RemoveSink(sink);
    // The systems leave in the reverse of the order they were added, the loader before the assets
    // it was built on.
    s.scene.RemoveSystem(loader);
    s.scene.RemoveSystem(assets);

    EXPECT_TRUE(s.splash->GameLoaded);
    EXPECT_TRUE(loader.Done());
    const std::string shown = s.problems->GetText();
    EXPECT_NE(shown.find("art/broken.svg"), std::string::npos) << shown;
    EXPECT_NE(shown.find("sounds/hiss.wav"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("good"), std::string::npos) << shown;
    // The player should see a path such as "art/broken.svg", without the location of the scratch
    // folder in front.
    EXPECT_EQ(shown.find(dir.Root().string()), std::string::npos)
        << "named inside the content folder: " << shown;
    auto logged = [&](const std::string& name) {
        for (const std::string& w : warnings)
            if (w.find(name) != std::string::npos) return true;
        return false;
    };
    // Bare file names are enough here, because the log line may carry any folder in front of them.
    EXPECT_TRUE(logged("broken.svg"));
    EXPECT_TRUE(logged("hiss.wav"));
    EXPECT_FALSE(assets.GetSprite("good")->IsPlaceholder());
}

TEST(Splash, AllContentIsInBeforeTheMenuOpensEvenWhenTheBarOutrunsIt) {
    test::ScratchContent dir;
    for (int i = 0; i < 400; ++i) dir.Svg("tile" + std::to_string(i), 4, 4, "#222");
    SplashScene s;
    engine::Assets assets(dir.Root());
    engine::Preloader loader(assets, 1);  // 400 files at one a frame: longer than the bar
    const engine::SystemHandle assetsSystem2 = s.scene.AddSystem(assets);
    const engine::SystemHandle loaderSystem2 = s.scene.AddSystem(loader);
    int frames = 0;
    while (!s.splash->GameLoaded && frames < 2000) {
        s.scene.RunFrame(1.0 / 60.0);
        ++frames;
    }
    EXPECT_TRUE(loader.Done());
    // At 60 frames a second, 400 frames are 6.7 s, while the bar needs at most 6. With the loader
    // done in fewer frames than there are files, the files can't all have come one a frame.
    EXPECT_LT(frames, 400) << "the bar keeps its own pace";
    EXPECT_TRUE(s.problems->GetText().empty()) << s.problems->GetText();
    s.scene.RemoveSystem(loader);
    s.scene.RemoveSystem(assets);
}

// With no font to draw the splash's list, the list goes to a dialog, once;
// with a font, or with nothing to tell, no dialog stops the game.
TEST(Splash, ProblemsNoFontCanShowAreToldInADialogOnce) {
    struct Case {
        const char* name;
        bool fontBroken;
        bool fileBroken;
        int dialogs;
    };
    const Case cases[] = {
        {"no font and a broken file", true, true, 1},
        {"a font and a broken file", false, true, 0},
        {"no font and nothing broken but the font", true, false, 1},
        {"all well", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchContent dir;
        dir.Svg("good", 8, 8, "#f00");
        if (c.fileBroken) dir.Write("art/broken.svg", "<svg this is not svg");
        if (c.fontBroken) dir.Write("fonts/DejaVuSans.ttf", "not a font");
        SplashScene s;
        engine::Assets assets(dir.Root());
        engine::Preloader loader(assets, 1);
        std::vector<std::string> told;
        // Stands in for the dialog and keeps only its second argument, the text, so the number of
        // entries is the number of dialogs asked for.
        loader.tellPlayer = [&](const std::string&, const std::string& text) { told.push_back(text); };
        const engine::SystemHandle assetsSystem = s.scene.AddSystem(assets);
        const engine::SystemHandle loaderSystem = s.scene.AddSystem(loader);
        // Runs the full eight seconds with no early exit, well past the end of the bar, so that a
        // repeated dialog would be counted too.
        for (int frame = 0; frame < 8 * 60; ++frame) s.scene.RunFrame(1.0 / 60.0);
        s.scene.RemoveSystem(loader);
        s.scene.RemoveSystem(assets);
        // An ASSERT, because told[0] is read below and must exist whenever a dialog is expected.
        ASSERT_EQ(static_cast<int>(told.size()), c.dialogs);
        if (c.fileBroken && c.dialogs > 0) {
            EXPECT_NE(told[0].find("art/broken.svg"), std::string::npos) << told[0];
        }
    }
}

// The loading label's drop shadow reads what the label reads, frame by frame.
TEST(Splash, TheLoadingShadowNeverLagsBehindTheLabel) {
    SplashScene s;
    engine::Text& shadow = s.scene.Create("LoadingShadow").Add<engine::Text>();
    // A text the label never has, so the first comparison passes only if the shadow was really
    // written in the first frame.
    shadow.SetText("stale");
    shadow.Owner().Add<game::ShadowText>().Source = s.narrator;
    int changes = 0;
    std::string last = s.narrator->GetText();
    for (int frame = 0; frame < 3 * 60; ++frame) {
        s.scene.RunFrame(1.0 / 60.0);
        EXPECT_EQ(shadow.GetText(), s.narrator->GetText()) << frame;
        changes += s.narrator->GetText() != last;
        last = s.narrator->GetText();
    }
    // Makes sure the label did change during the run; a label that stood still would match its
    // shadow without proving anything.
    EXPECT_GE(changes, 8);
}

}  // namespace
