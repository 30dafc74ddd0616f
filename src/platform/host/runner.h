// Module host (floor 6): what runs the game: the application, the command
// line, the runner and its pacing (in a window and in the browser), scripts, replays, state dumps, the soak
// bot, the demo, messages to the player and the advertising seam. It includes the floors below it. Who may
// include whom: CONVENTIONS.md; tools/check_includes.py checks it.
//
// Drives a scene frame after frame: with a fixed frame time (tests, headless
// runs, benchmarks) or with the real clock. SIGINT and SIGTERM end the loop
// cleanly, so the store's last frame is committed; every other loop of
// frames (scripts, replays, the soak) checks QuitRequested() between frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/host/frame_pacer.h"

namespace engine {

class Scene;

// Measures real frame durations.
class RealClock {
public:
    RealClock() : last_(std::chrono::steady_clock::now()) {}
    // Seconds since the previous call (or since construction).
    double Tick();

private:
    std::chrono::steady_clock::time_point last_;
};

class Runner {
public:
    explicit Runner(Scene& scene) : scene_(scene) {}

    // Called before every frame; returning false ends the run.
    std::function<bool()> beforeFrame;

    // Real-time runs with a window: what the frame just run did (drawn,
    // input, hidden), and a wait for input of at most the given seconds.
    // With both set the loop sleeps while there is nothing to draw
    // (FramePacer); without, it runs at its maximum rate.
    std::function<FramePacer::Frame()> frameReport;
    std::function<void(double)> waitForInput;

    // Runs `frames` frames (or until quit) of `dt` seconds each. Returns the frames run.
    uint64_t RunFixed(std::optional<uint64_t> frames, double dt);
    // Runs with real frame durations until quit, or `frames` frames, at most
    // `maxFps` frames a second (sleeping in between, never spinning), fewer
    // while nothing changes on screen (see frameReport).
    uint64_t RunRealTime(std::optional<uint64_t> frames, double maxFps = 60.0);
#ifdef __EMSCRIPTEN__
    // In a page the browser drives the frames (one per display refresh), so
    // this hands the loop over and never returns; main's locals stay alive.
    // `afterFrame` runs after each frame (the store's sync to the browser).
    [[noreturn]] void RunInBrowser(std::function<void()> afterFrame);
#endif

    // Install them first thing: a signal during loading then ends the run
    // before its first frame (and SDL, started later, keeps its hands off).
    static void InstallSignalHandlers();
    static void RequestQuit();
    static bool QuitRequested();
    // SIGINT or SIGTERM when one of them asked to quit, else 0.
    static int StopSignal();

private:
    double SecondsToNextTimer() const;

    Scene& scene_;
};

}  // namespace engine
