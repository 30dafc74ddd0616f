#include "platform/host/soak_bot.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/host/runner.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_focus.h"

namespace engine {

namespace {

// The canvas every pointer position is given in.
constexpr float kCanvasWidth = 1080.0f;
constexpr float kCanvasHeight = 1920.0f;
// Game seconds between two lines of resident memory in the log.
constexpr double kSampleSeconds = 60.0;
// Frames between two readings of resident memory for the trend (a quarter
// of a second at 60 frames a second: a battle's calm moments are caught).
constexpr uint64_t kTrendEvery = 15;

// Keys a player reaches for: menus (Escape, Tab, Return, arrows) and a
// battle's steering (arrows, WASD).
const char* const kKeys[] = {"Escape", "Tab",   "Return", "Space", "Up", "Down",
                             "Left",   "Right", "W",      "A",     "S",  "D"};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string SoakBot::Report::Summary() const {
    char text[512];
    std::snprintf(text, sizeof text,
                  "soak: %.0f s of game time in %llu frames, %.1f s of wall time (%.0f frames/s)%s; "
                  "%llu taps, %llu drags, %llu keys, %llu focus losses, %llu ways out, %llu screen changes; "
                  "resident memory %.1f MiB at the end, peak %.1f MiB; its floor after the warm-up",
                  gameSeconds, static_cast<unsigned long long>(frames), wallSeconds, FramesPerSecond(),
                  stopped ? ", stopped early" : "", static_cast<unsigned long long>(taps),
                  static_cast<unsigned long long>(drags), static_cast<unsigned long long>(keys),
                  static_cast<unsigned long long>(focusLosses), static_cast<unsigned long long>(waysOut),
                  static_cast<unsigned long long>(screens), endRssMiB, peakRssMiB);
    std::string out = text;
    for (size_t i = 0; i < floorsMiB.size(); ++i) {
        std::snprintf(text, sizeof text, "%s%.1f", i ? ", " : " ", floorsMiB[i]);
        out += text;
    }
    std::snprintf(text, sizeof text, " MiB (%+.2f %% along the trend)", growthPercent);
    return out + (floorsMiB.empty() ? " not judged (a run this short is mostly its battles' swing)" : text);
}

SoakBot::SoakBot(Scene& scene, UiFocus& focus, ScriptHooks hooks, uint64_t seed)
    : scene_(scene), focus_(focus), hooks_(std::move(hooks)), random_(seed) {}

double SoakBot::ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long total = 0;
    long resident = 0;
    if (!(statm >> total >> resident)) return 0.0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void SoakBot::Frame() {
    if (report_.frames >= frames_) return;  // the run is over, whatever the action was doing
    if (Runner::QuitRequested()) {          // SIGINT or SIGTERM: the last frame run is committed
        report_.stopped = true;
        frames_ = report_.frames;
        return;
    }
    scene_.RunFrame(dt_);
    ++report_.frames;
    report_.gameSeconds = static_cast<double>(report_.frames) * dt_;
    if (leakBytesPerFrame > 0) {
        leaked_.push_back(std::make_unique<char[]>(leakBytesPerFrame));
        std::memset(leaked_.back().get(), 1, leakBytesPerFrame);  // touched, so resident
    }
    if (report_.frames % kTrendEvery == 0) {
        const double rss = ResidentMiB();
        report_.peakRssMiB = std::max(report_.peakRssMiB, rss);
        trend_.Add(report_.gameSeconds, rss);
    }
    if (draw && drawEvery > 0 && report_.frames % static_cast<uint64_t>(drawEvery) == 0) draw();
}

void SoakBot::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

// The buttons a tap would reach now, by path: what the player sees.
std::string SoakBot::ScreenSignature() {
    std::vector<std::string> paths;
    for (const UiFocus::Candidate& c : focus_.Candidates()) paths.push_back(c.button->Owner().Path());
    std::sort(paths.begin(), paths.end());
    std::string signature;
    for (const std::string& p : paths) signature += p + "\n";
    return signature;
}

void SoakBot::Tap() {
    const std::vector<UiFocus::Candidate> buttons = focus_.Candidates();
    if (buttons.empty()) return Drag();
    const UiFocus::Candidate& pick =
        buttons[static_cast<size_t>(random_.Range(0, static_cast<int32_t>(buttons.size())))];
    ++report_.taps;
    hooks_.pointerDown(pick.rect.Center());
    Frame();
    hooks_.pointerUp();
    Frames(1 + random_.Range(0, 20));
}

// Press anywhere, wander for up to three seconds, let go: steers a battle's
// joystick, scrolls lists and swipes carousels.
void SoakBot::Drag() {
    ++report_.drags;
    Vec2 at{random_.Range(0.0f, kCanvasWidth), random_.Range(0.0f, kCanvasHeight)};
    hooks_.pointerDown(at);
    Frame();
    const int steps = random_.Range(1, 8);
    for (int s = 0; s < steps; ++s) {
        const Vec2 to{random_.Range(0.0f, kCanvasWidth), random_.Range(0.0f, kCanvasHeight)};
        const int frames = random_.Range(5, 25);
        for (int f = 1; f <= frames; ++f) {
            const float k = static_cast<float>(f) / static_cast<float>(frames);
            hooks_.pointerMove({at.x + (to.x - at.x) * k, at.y + (to.y - at.y) * k});
            Frame();
        }
        at = to;
    }
    hooks_.pointerUp();
    Frame();
}

void SoakBot::Key() {
    ++report_.keys;
    const char* key = kKeys[random_.Range(0, static_cast<int32_t>(std::size(kKeys)))];
    hooks_.key(key, true);
    Frames(random_.Range(1, 40));
    hooks_.key(key, false);
    Frame();
}

// The screen has not changed for a long time: a back, close, exit or pause
// button if there is one (in that order of preference), else Escape.
void SoakBot::WayOut() {
    ++report_.waysOut;
    const std::vector<UiFocus::Candidate> buttons = focus_.Candidates();
    for (const std::string& word : wayOutWords) {
        for (const UiFocus::Candidate& c : buttons) {
            if (Lower(c.button->Owner().Name()).find(word) == std::string::npos) continue;
            hooks_.pointerDown(c.rect.Center());
            Frame();
            hooks_.pointerUp();
            Frames(30);
            return;
        }
    }
    hooks_.key("Escape", true);
    Frame();
    hooks_.key("Escape", false);
    Frames(30);
}

SoakBot::Report SoakBot::Run(double seconds, double dt) {
    dt_ = dt;
    frames_ = static_cast<uint64_t>(std::llround(seconds / dt));
    report_ = Report{};
    nextSample_ = 0.0;
    const bool judged = seconds >= minJudgedSeconds;
    trend_ = MemoryTrend(seconds * warmupFraction, trendWindows);
    const auto started = std::chrono::steady_clock::now();
    screen_ = ScreenSignature();
    while (report_.frames < frames_) {
        if (report_.gameSeconds >= nextSample_) {
            nextSample_ += kSampleSeconds;
            char line[96];
            std::snprintf(line, sizeof line, "soak: %.0f s, %llu frames, resident memory %.1f MiB",
                          report_.gameSeconds, static_cast<unsigned long long>(report_.frames),
                          ResidentMiB());
            Log::Info(line);
        }

        const std::string screen = ScreenSignature();
        if (screen != screen_) {
            screen_ = screen;
            screenSince_ = report_.gameSeconds;
            ++report_.screens;
        } else if (report_.gameSeconds - screenSince_ > stuckSeconds) {
            WayOut();
            screenSince_ = report_.gameSeconds;
            continue;
        }

        // Few buttons means a battle: mostly steer it, rarely pause it.
        const int buttons = static_cast<int>(std::count(screen_.begin(), screen_.end(), '\n'));
        const int tapShare = std::min(40, 4 * buttons);
        const int roll = random_.Range(0, 100);
        if (roll < tapShare) {
            Tap();
        } else if (roll < 80) {
            Drag();
        } else if (roll < 92) {
            Key();
        } else if (roll < 94) {
            ++report_.focusLosses;
            hooks_.focusLost();
            Frames(random_.Range(1, 30));
        } else {
            Frames(random_.Range(10, 120));  // stands and watches
        }
    }
    report_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    report_.endRssMiB = ResidentMiB();
    report_.peakRssMiB = std::max(report_.peakRssMiB, report_.endRssMiB);
    if (judged && !report_.stopped) {
        report_.floorsMiB = trend_.Floors();
        report_.growthPercent = trend_.GrowthPercent();
    }
    leaked_.clear();
    return report_;
}

}  // namespace engine
