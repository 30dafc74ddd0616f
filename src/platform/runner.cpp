/*
 * Runs scene frames in a loop, either with a fixed step as fast as possible or paced against the
 * steady clock. Both loops stop at the frame limit, when beforeFrame returns false, or once the
 * shared quit flag is set by a signal or RequestQuit, and both return the number of frames run.
 * The flag is only checked between frames, so a started frame finishes.
 */
#include "platform/runner.h"

#include <atomic>
#include <csignal>
#include <thread>

#include "platform/scene.h"

namespace engine {
namespace {
std::atomic<bool> g_quit{false};
std::atomic<int> g_signal{0};  // the signal that asked, 0 for none
extern "C" void OnQuitSignal(int signal) {
    // Stored before the flag, so whoever sees the quit request also finds its signal number.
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
    while ((!frames || done < *frames) && !QuitRequested()) {
        if (beforeFrame && !beforeFrame()) break;
        scene_.RunFrame(clock.Tick());
        ++done;
        // Counting from the previous deadline, not from now, keeps small sleep overruns from
        // adding up.
        next += period;
        const auto now = steady_clock::now();
        if (next < now) next = now;  // behind: do not try to catch up
        std::this_thread::sleep_until(next);
    }
    return done;
}

void Runner::InstallSignalHandlers() {
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
}

void Runner::RequestQuit() { g_quit.store(true); }
bool Runner::QuitRequested() { return g_quit.load(); }
int Runner::StopSignal() { return g_signal.load(); }

}  // namespace engine
