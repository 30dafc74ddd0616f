/*
 * Runs a scene frame after frame until the frame count is reached, beforeFrame returns false or a
 * quit is requested. The quit flag belongs to the process, not to one Runner: the signal handler
 * and RequestQuit set it, and the loops look at it between frames, so a frame under way is
 * finished. The real-time loop measures each frame's duration, then waits for the next deadline,
 * longer when the pacer allows it.
 */
#include "platform/host/runner.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <limits>
#include <thread>

#include "platform/core/scene.h"

namespace engine {
namespace {
std::atomic<bool> g_quit{false};
std::atomic<int> g_signal{0};  // the signal that asked, 0 for none
extern "C" void OnQuitSignal(int signal) {
    // The number is stored before the flag, so a loop that ends on the flag finds the signal
    // already there.
    g_signal.store(signal);
    g_quit.store(true);
}
}  // namespace

double RealClock::Tick() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return seconds;
}

// Game seconds become real ones by dividing by the time scale: a wake at 12, with the time at 10
// and a scale of 0.5, is 4.001 seconds away.
double Runner::SecondsToNextTimer() const {
    const FrameTime& t = scene_.Time();
    const double wake = scene_.Routines().NextWake();
    if (!std::isfinite(wake) || t.timeScale <= 0.0f) return std::numeric_limits<double>::infinity();
    // A little past it, so the frame's game time has surely reached the wait's end.
    return (wake - t.time) / t.timeScale + 0.001;
}

uint64_t Runner::RunFixed(std::optional<uint64_t> frames, double dt) {
    uint64_t done = 0;
    while ((!frames || done < *frames) && !QuitRequested()) {
        if (beforeFrame && !beforeFrame()) break;
        scene_.RunFrame(dt);
        ++done;
    }
    return done;
}

uint64_t Runner::RunRealTime(std::optional<uint64_t> frames, double maxFps) {
    using namespace std::chrono;
    const auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / maxFps));
    RealClock clock;
    auto next = steady_clock::now();
    uint64_t done = 0;
    FramePacer pacer;
    while ((!frames || done < *frames) && !QuitRequested()) {
        if (beforeFrame && !beforeFrame()) break;
        const double dt = clock.Tick();
        scene_.RunFrame(dt);
        ++done;
        auto wait = period;
        if (frameReport && waitForInput) {
            FramePacer::Frame frame = frameReport();
            frame.seconds = dt;
            const double seconds = pacer.After(frame, SecondsToNextTimer());
            wait = std::max(period, duration_cast<steady_clock::duration>(duration<double>(seconds)));
        }
        // Counted from the last deadline, not from now, so small oversleeps do not add up over the
        // frames.
        next += wait;
        const auto now = steady_clock::now();
        if (next < now) next = now;  // behind: do not try to catch up
        if (wait > period)
            waitForInput(duration<double>(next - now).count());  // input ends the wait early
        else
            std::this_thread::sleep_until(next);
        if (steady_clock::now() < next)
            next = steady_clock::now();  // woken early: the next frame counts from now
    }
    return done;
}

void Runner::InstallSignalHandlers() {
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
}

void Runner::RequestQuit() {
    g_quit.store(true);
}
bool Runner::QuitRequested() {
    return g_quit.load();
}
int Runner::StopSignal() {
    return g_signal.load();
}

}  // namespace engine
