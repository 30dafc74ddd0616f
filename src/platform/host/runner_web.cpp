// The browser's frame loop: requestAnimationFrame calls us, we run one frame
// with the real time since the last one. The page stays open when the game
// asks to quit, so quitting only stops the frames; a fault in the game stops
// them too, says what in the log and lets the page show that it stopped.
// Built only for the browser.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <exception>
#include <string>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/host/runner.h"

namespace engine {
namespace {

struct BrowserLoop {
    Runner* runner = nullptr;
    Scene* scene = nullptr;
    std::function<bool()>* beforeFrame = nullptr;
    std::function<void()> afterFrame;
    RealClock clock;
};

BrowserLoop g_loop;

void BrowserFrame() {
    // A tab in the background gets no frames; don't replay the gap as one step.
    constexpr double kLongestStep = 0.25;
    if (Runner::QuitRequested() || (*g_loop.beforeFrame && !(*g_loop.beforeFrame)())) {
        emscripten_cancel_main_loop();
        return;
    }
    double dt = g_loop.clock.Tick();
    if (dt > kLongestStep) dt = kLongestStep;
    try {
        g_loop.scene->RunFrame(dt);
    } catch (const std::exception& e) {
        // What was stored so far is kept (the sync below still runs).
        Log::Error("The game stopped on a fault in frame " + std::to_string(g_loop.scene->Time().frame) +
                   ": " + e.what());
        emscripten_cancel_main_loop();
        EM_ASM(if (Module.onGameStopped) Module.onGameStopped(););
    }
    if (g_loop.afterFrame) g_loop.afterFrame();
}

}  // namespace

void Runner::RunInBrowser(std::function<void()> afterFrame) {
    g_loop.runner = this;
    g_loop.scene = &scene_;
    g_loop.beforeFrame = &beforeFrame;
    g_loop.afterFrame = std::move(afterFrame);
    g_loop.clock = RealClock();
    EM_ASM(Module.hfRunning = true;);  // the page's sign that the game got as far as its frames
    emscripten_set_main_loop(BrowserFrame, 0, 1);
    __builtin_unreachable();
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
