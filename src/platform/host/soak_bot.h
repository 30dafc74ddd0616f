// A seeded random player for long unattended runs: it taps buttons that are
// on screen now, drags on the free screen (a battle's joystick), presses
// keys, and now and then takes the window's focus away, all through the
// same hooks as a scripted session. When the screen stays the same for too
// long it looks for a way out (a back, close or pause button, else Escape).
//
// It watches the process as it goes: frames a second, and the resident
// memory four times a second, whose floor after a warm-up shows a leak as
// growth (MemoryTrend). SIGINT and SIGTERM end the run between two frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/host/memory_trend.h"
#include "platform/host/script.h"

namespace engine {

class Scene;
class UiFocus;

class SoakBot {
public:
    struct Report {
        uint64_t frames = 0;
        double gameSeconds = 0.0;
        double wallSeconds = 0.0;
        double endRssMiB = 0.0;
        double peakRssMiB = 0.0;
        // The low-water marks of the windows after the warm-up, and their
        // growth along the trend in percent: what the memory gate reads.
        std::vector<double> floorsMiB;  // empty: the run was too short to judge
        double growthPercent = 0.0;
        bool stopped = false;  // by SIGINT or SIGTERM before its end
        uint64_t taps = 0, drags = 0, keys = 0, focusLosses = 0, waysOut = 0, screens = 0;

        double FramesPerSecond() const {
            return wallSeconds > 0.0 ? static_cast<double>(frames) / wallSeconds : 0.0;
        }
        std::string Summary() const;
    };

    SoakBot(Scene& scene, UiFocus& focus, ScriptHooks hooks, uint64_t seed);

    // Words that name a way out of a screen, tried in this order when the
    // screen has not changed for `stuckSeconds` of game time.
    std::vector<std::string> wayOutWords = {"back", "close", "exit", "pause"};
    double stuckSeconds = 25.0;
    // The first part of the run, in which caches and pools fill up (the
    // first battles).
    double warmupFraction = 0.3;
    // Memory is judged in runs this long or longer: in a shorter one a
    // couple of battles are all there is to see, and they swing by 5 %.
    double minJudgedSeconds = 200.0;
    // Windows after the warm-up whose floors make the memory trend.
    int trendWindows = 6;
    // A test's leak: this many bytes a frame taken and never given back
    // (proves that the memory gate can fail).
    size_t leakBytesPerFrame = 0;
    // Draws one frame in this many, so drawing is soaked as well; 0: never.
    int drawEvery = 30;
    std::function<void()> draw;

    // Plays `seconds` of game time at a fixed frame time of `dt`.
    Report Run(double seconds, double dt);

    // Resident memory of this process in MiB (0 where it cannot be read).
    static double ResidentMiB();

private:
    void Frame();
    void Frames(int n);
    void Tap();
    void Drag();
    void Key();
    void WayOut();
    std::string ScreenSignature();

    Scene& scene_;
    UiFocus& focus_;
    ScriptHooks hooks_;
    Random random_;
    double dt_ = 1.0 / 60.0;
    uint64_t frames_ = 0;  // frames of the whole run
    Report report_;
    std::string screen_;
    double screenSince_ = 0.0;
    double nextSample_ = 0.0;
    MemoryTrend trend_;
    std::vector<std::unique_ptr<char[]>> leaked_;
};

}  // namespace engine
