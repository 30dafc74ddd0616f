// Hordefall: wires the game's components into the engine and starts it.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/command_line.h"
#include "platform/demo.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/presentation.h"
#include "platform/random.h"
#include "platform/runner.h"
#include "platform/scene.h"
#include "platform/script.h"
#include "platform/ui_services.h"

namespace {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<uint64_t> seed;
    std::optional<std::string> store;
    std::optional<int64_t> frames;
    std::optional<double> dt;
    std::optional<std::string> logLevel;
    std::optional<std::string> script;
    bool demo = false;
    std::optional<std::string> screenshot;
    std::optional<std::string> size;
};

engine::CommandLine MakeCommandLine(Options& o) {
    engine::CommandLine cl("hordefall");
    cl.Switch("--help", &o.help, "Show this help and exit");
    cl.Switch("--version", &o.version, "Show the version and exit");
    cl.Unsigned("--seed", "N", &o.seed, "Seed of the random source (default: from the clock, written to the log)");
    cl.Text("--store", "PATH", &o.store, "Where progress is saved (default: $HORDEFALL_STORE or the data directory)");
    cl.Switch("--headless", &o.headless, "Run without a window or an audio device");
    cl.Integer("--frames", "N", &o.frames, "Run N frames, then exit", 0);
    cl.Number("--dt", "S", &o.dt, "Fixed frame time in seconds instead of the real clock", 1e-6, 1.0);
    cl.Text("--log-level", "LEVEL", &o.logLevel, "debug, info, warning or error (default: info)");
    cl.Text("--script", "FILE", &o.script, "Run a script of commands headless, then exit (see docs/scripts.md)");
    cl.Switch("--demo", &o.demo, "Show the engine showcase instead of the game");
    cl.Text("--screenshot", "FILE", &o.screenshot, "Write frame N of --frames N (else the last frame) as PNG");
    cl.Text("--size", "WxH", &o.size, "Window size (default 540x960), or the headless image size (default 1080x1920)");
    return cl;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    engine::CommandLine cl = MakeCommandLine(options);
    if (auto error = cl.Parse(argc, argv)) {
        std::fprintf(stderr, "hordefall: %s\n", error->c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(cl.Help().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("hordefall %s\n", HF_VERSION);
        return 0;
    }
    if (options.logLevel) {
        const auto level = engine::Log::ParseLevel(*options.logLevel);
        if (!level) {
            std::fprintf(stderr, "hordefall: flag --log-level expects debug, info, warning or error, got \"%s\"\n",
                         options.logLevel->c_str());
            return 2;
        }
        engine::Log::SetLevel(*level);
    }

    const std::filesystem::path storePath =
        engine::Prefs::DefaultPath(options.store ? options.store->c_str() : nullptr);
    std::error_code ec;
    std::filesystem::create_directories(storePath.parent_path(), ec);
    engine::Log::OpenFile(storePath.parent_path() / "hordefall.log");
    std::unique_ptr<engine::Prefs> store = engine::Prefs::Open(storePath);

    const uint64_t seed = options.seed ? *options.seed : engine::Random::TimeSeed();
    engine::Log::Info("Hordefall " HF_VERSION " starting, seed " + std::to_string(seed) +
                      (store->InMemory() ? ", store in memory" : ", store " + storePath.string()));
    engine::Random random(seed);

    engine::Scene scene;
    scene.SetRandom(&random);
    scene.SetStore(store.get());

    engine::Runner::InstallSignalHandlers();
    engine::Runner runner(scene);
    const std::optional<uint64_t> frames =
        options.frames ? std::optional<uint64_t>(static_cast<uint64_t>(*options.frames)) : std::nullopt;
    if (options.script) {
        if (!options.headless) {
            std::fprintf(stderr, "hordefall: flag --script needs --headless\n");
            return 2;
        }
        return engine::RunScriptFile(*options.script, scene, options.dt.value_or(1.0 / 60.0), {});
    }
    engine::Presentation::Options view;
    view.headless = options.headless;
    if (options.size && (std::sscanf(options.size->c_str(), "%dx%d", &view.width, &view.height) != 2 ||
                         view.width <= 0 || view.height <= 0)) {
        std::fprintf(stderr, "hordefall: flag --size expects WIDTHxHEIGHT, got \"%s\"\n", options.size->c_str());
        return 2;
    }
    std::unique_ptr<engine::Presentation> presentation = engine::Presentation::Start(view);
    if (!presentation) return 1;
    presentation->Attach(scene);
    // Input and UI after the window, so its events are in before the input's snapshot.
    engine::UiServices ui(scene, presentation->GetRenderer(), presentation->GetWindow());
    if (options.demo) engine::BuildDemoScene(scene, presentation->GetAssets(), presentation->GetRenderer());
    if (options.screenshot && frames && *frames > 0) presentation->GetRenderer().ScreenshotAtFrame(*frames, *options.screenshot);
    const uint64_t ran = options.dt ? runner.RunFixed(frames, *options.dt) : runner.RunRealTime(frames);
    if (options.screenshot && !(frames && *frames > 0)) {
        presentation->GetRenderer().Screenshot(*options.screenshot);
        if (!options.headless) scene.RunFrame(0.0);  // a window's frame is captured as it is drawn
    }
    engine::Log::Info("Stopped after " + std::to_string(ran) + " frames");
    return 0;
}
