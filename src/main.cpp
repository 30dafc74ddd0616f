// Hordefall: wires the game's components into the engine and starts it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "battle/horde_drill.h"
#include "shared/game_layers.h"
#include "shared/game_types.h"
#include "shared/stored_keys.h"
#include "platform/adverts.h"
#include "platform/adverts_card.h"
#include "platform/command_line.h"
#include "platform/demo.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/player_message.h"
#include "platform/preloader.h"
#include "platform/prefs.h"
#include "platform/presentation.h"
#include "platform/random.h"
#include "platform/replay.h"
#include "platform/runner.h"
#include "platform/scene.h"
#include "platform/scene_file.h"
#include "platform/script.h"
#include "platform/script_hooks.h"
#include "platform/sdl_event_feed.h"
#include "platform/soak_bot.h"
#include "platform/state_dump.h"
#include "platform/ui_services.h"
#include "platform/window.h"
#include "platform/window_memory.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/web/page_hooks.h"
#endif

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
    std::optional<std::string> record;
    std::optional<std::string> replay;
    std::optional<std::string> dump;
    bool noAds = false;
    bool demo = false;
    std::optional<std::string> screenshot;
    std::optional<std::pair<int, int>> size;
    std::optional<double> soak;
    std::optional<double> soakRssLimit;
    std::optional<int64_t> horde;
    bool hordeArsenal = false;
    std::optional<std::string> soundCapture;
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
    cl.Text("--record", "FILE", &o.record, "Record the seed, frame times and input of this session");
    cl.Text("--replay", "FILE", &o.replay, "Replay a recorded session headless, then exit");
    cl.Text("--dump", "FILE", &o.dump, "Write the state dump (JSON) when the run ends");
    cl.Switch("--no-ads", &o.noAds, "Show no adverts (a rewarded video counts as skipped)");
    cl.Switch("--demo", &o.demo, "Show the engine showcase instead of the game");
    cl.Text("--screenshot", "FILE", &o.screenshot, "Write frame N of --frames N (else the last frame) as PNG");
    cl.Number("--soak", "S", &o.soak, "Play S seconds of game time with a seeded random player, headless, and report", 1.0, 1e7);
    cl.Number("--soak-rss-limit", "PERCENT", &o.soakRssLimit,
              "Fail a soak whose memory floor grew more after its warm-up (default 5)", 0.0, 1e6);
    cl.Integer("--horde", "N", &o.horde,
               "Keep N enemies on the map in every battle, and log the frame rate (a drill for measuring)", 1, 5000);
    cl.Switch("--horde-arsenal", &o.hordeArsenal, "With --horde: all twelve weapons on from the start");
    cl.Text("--sound-capture", "FILE", &o.soundCapture,
            "Write the mixed sound of this run to a WAV file (opens an audio device even headless; keeps real-time pace)");
    cl.Size("--size", "WxH", &o.size, "Window size (default 540x960), or the headless image size (default 1080x1920)",
            16384);
    return cl;
}

bool WriteDump(engine::Scene& scene, const std::string& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << engine::DumpState(scene).dump(2) << "\n";
    if (!out) engine::Log::Error("Cannot write the state dump " + file);
    return static_cast<bool>(out);
}

// The random player; exits 4 when the floor of resident memory grew by
// more than `rssLimit` percent after the warm-up (a leak).
int RunSoak(engine::Scene& scene, engine::UiServices& ui, engine::Renderer& renderer, uint64_t seed, double seconds,
            double dt, double rssLimit) {
    engine::SoakBot bot(scene, ui.GetFocus(), engine::PlayerScriptHooks(scene, ui.GetInput(), nullptr), seed);
    bot.draw = [&] { renderer.Render(scene); };
    // For the gate's own test: a leak of this many bytes a frame.
    if (const char* leak = std::getenv("HORDEFALL_SOAK_LEAK_BYTES"))
        bot.leakBytesPerFrame = static_cast<size_t>(std::strtoull(leak, nullptr, 10));
    const engine::SoakBot::Report report = bot.Run(seconds, dt);
    std::printf("%s\n", report.Summary().c_str());
    std::fflush(stdout);
    if (report.stopped) return 0;  // too short to judge; the signal's code follows
    if (report.growthPercent > rssLimit) {
        engine::Log::Error("The soak's memory floor grew by more than " + std::to_string(rssLimit).substr(0, 4) +
                           " % after the warm-up: a leak");
        return 4;
    }
    return 0;
}

// A windowed real-time run sleeps while nothing changes on screen.
void PaceByScreen(engine::Runner& runner, const engine::Presentation& presentation) {
    engine::Window* window = presentation.GetWindow();
    if (!window) return;
    engine::Renderer* renderer = &presentation.GetRenderer();
    runner.frameReport = [window, renderer] {
        engine::FramePacer::Frame f;
        f.drawn = !renderer->LastFrameStats().skipped;
        f.input = window->EventsPumped() > 0;
        f.hidden = window->IsMinimized();
        return f;
    };
    runner.waitForInput = [window](double seconds) { window->WaitForEvent(seconds); };
}

// A screenshot that was asked for and not written is a failed run.
int ScreenshotStatus(const engine::Renderer& renderer, const std::string& file) {
    if (renderer.ScreenshotsWritten() > 0) return 0;
    // A failed write said why; else the run ended before the frame came.
    if (renderer.ScreenshotsFailed() == 0) engine::Log::Error("No screenshot: the run ended before " + file + " was taken");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Runner::InstallSignalHandlers();
    // Past a file-size limit (ulimit -f) a write fails with EFBIG, which the
    // store handles as a full disk, instead of the signal killing the game.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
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
    if (options.record && (options.headless || options.script || options.replay)) {
        std::fprintf(stderr, "hordefall: flag --record records windowed play only\n");
        return 2;
    }
    if (options.hordeArsenal && !options.horde) {
        std::fprintf(stderr, "hordefall: flag --horde-arsenal needs --horde N\n");
        return 2;
    }
    if (options.screenshot && (options.script || options.replay || options.soak)) {
        std::fprintf(stderr, "hordefall: flag --screenshot does not go with --%s (a script takes its pictures with "
                             "its screenshot command)\n",
                     options.script ? "script" : options.replay ? "replay" : "soak");
        return 2;
    }
    engine::Presentation::Options view;
    if (options.size) std::tie(view.width, view.height) = *options.size;
    std::optional<engine::Recording> recording;
    if (options.replay) {
        std::string error;
        recording = engine::Recording::Load(*options.replay, error);
        if (!recording) {
            std::fprintf(stderr, "hordefall: %s\n", error.c_str());
            return 2;
        }
    }
    const bool scripted = options.script || options.replay || options.soak;
    view.headless = options.headless || scripted;
    if (options.soundCapture) view.soundCapture = *options.soundCapture;

    const std::filesystem::path storePath =
        engine::Prefs::DefaultPath(options.store ? options.store->c_str() : nullptr);
    std::error_code ec;
    std::filesystem::create_directories(storePath.parent_path(), ec);
#ifdef __EMSCRIPTEN__
    // The page's log is the browser console: a file next to the store would be
    // copied into the browser's storage with every save and grow there.
    // A page without the browser's storage (a private window) plays with a store in memory.
    const bool pageKeepsNothing = EM_ASM_INT(return Module.hfStoreKept === false ? 1 : 0;) != 0;
    std::unique_ptr<engine::Prefs> store = engine::Prefs::Open(pageKeepsNothing ? std::filesystem::path() : storePath);
#else
    engine::Log::OpenFile(storePath.parent_path() / "hordefall.log");
    std::unique_ptr<engine::Prefs> store = engine::Prefs::Open(storePath);
#endif

    const uint64_t seed =
        recording ? recording->seed : options.seed ? *options.seed : engine::Random::TimeSeed();
    engine::Log::Info("Hordefall " HF_VERSION " starting, seed " + std::to_string(seed) +
                      (store->InMemory() ? ", store in memory" : ", store " + storePath.string()));
    engine::Random random(seed);
    game::RegisterGameTypes();
    game::RepairStoredValues(*store);

    // The scene is cleared (teardown below) before any service goes, so its
    // components can always let go of what they hold; the services that were
    // declared after the scene take themselves off it as they are destroyed.
    engine::PhysicsWorld physics({0.0f, 0.0f});  // seen from above: no gravity
    physics.SetLayers(game::GameLayers());
    engine::Scene scene;
    scene.SetRandom(&random);
    scene.SetStore(store.get());
    scene.AddSystem(physics);
    if (!view.headless && !options.size) {
        // The window comes back as the player left it.
        const engine::WindowPlacement placement = engine::RecallWindow(*store);
        view.width = placement.width;
        view.height = placement.height;
        view.fullscreen = placement.fullscreen;
    }
    std::unique_ptr<engine::Presentation> presentation = engine::Presentation::Start(view);
    if (!presentation) return 1;
    // Closing the window ends the run; every loop of frames checks for it.
    if (engine::Window* window = presentation->GetWindow())
        window->onClose = [] { engine::Runner::RequestQuit(); };
    // End-to-end tests of a window play through SDL's own event queue.
    std::optional<engine::SdlEventFeed> feed;
    if (const char* events = std::getenv("HORDEFALL_TEST_EVENTS"); events && !view.headless) {
        std::string error;
        feed = engine::SdlEventFeed::Load(events, error);
        if (!feed) {
            std::fprintf(stderr, "hordefall: %s\n", error.c_str());
            return 2;
        }
        scene.AddSystem(*feed);  // before the window, which pumps the queue
    }
    presentation->Attach(scene);
    std::unique_ptr<engine::UiServices> ui;
    std::unique_ptr<engine::ReplaySource> replaySource;
    if (recording) {
        // Before the input, so its events are in before the input's snapshot.
        ui = std::make_unique<engine::UiServices>(scene, presentation->GetRenderer(), presentation->GetWindow());
        scene.RemoveSystem(ui->GetInput());
        scene.RemoveSystem(ui->GetUi());
        scene.RemoveSystem(ui->GetFocus());
        replaySource = std::make_unique<engine::ReplaySource>(ui->GetInput(), *recording);
        scene.AddSystem(*replaySource);
        scene.AddSystem(ui->GetInput());
        scene.AddSystem(ui->GetUi());
        scene.AddSystem(ui->GetFocus());
    } else {
        ui = std::make_unique<engine::UiServices>(scene, presentation->GetRenderer(), presentation->GetWindow());
    }
    std::unique_ptr<engine::Adverts> adverts;
    // A replay shows the adverts that the recorded window showed.
    if (options.noAds || (scripted && !(recording && recording->adverts))) adverts = std::make_unique<engine::NoAdverts>();
    else adverts = std::make_unique<engine::StandInAdverts>(scene);
    scene.AddSystem(*adverts);
    std::unique_ptr<engine::InputRecorder> recorder;
    if (options.record) {
        recorder = std::make_unique<engine::InputRecorder>(ui->GetInput(), seed, *options.record, !options.noAds);
        if (!recorder->Ok()) return 1;
        scene.AddSystem(*recorder);
    }
    std::unique_ptr<engine::Preloader> preloader;
    auto teardown = [&] {
        scene.Clear();
        if (preloader) scene.RemoveSystem(*preloader);
        if (recorder) scene.RemoveSystem(*recorder);
        scene.RemoveSystem(*adverts);
        if (replaySource) scene.RemoveSystem(*replaySource);
        if (feed) scene.RemoveSystem(*feed);
        scene.RemoveSystem(physics);
    };

    engine::Assets& assets = presentation->GetAssets();
    // A dialog waits for the player: only for a window someone plays in, not a
    // run of a set number of frames (tests and tools).
    const bool playerWindow = !view.headless && !options.frames;
    if (options.demo) {
        engine::BuildDemoScene(scene, assets, presentation->GetRenderer());
    } else {
        const std::filesystem::path folder = assets.ContentDir() / "scenes";
        try {
            // The other scene files add to this one; without it there is no game, only a black screen.
            if (!std::filesystem::is_regular_file(folder / "game.json", ec))
                throw engine::SceneFileError((folder / "game.json").string() + " is missing");
            engine::LoadSceneFolder(scene, folder, [&assets](std::string_view kind, std::string_view name) {
                return assets.Resolve(kind, name);
            });
        } catch (const engine::SceneFileError& e) {
            engine::Log::Error(std::string("The game scene cannot be loaded: ") + e.what());
            // A player's window would close with the reason only in the log.
            if (playerWindow) {
                engine::TellPlayer("Hordefall cannot start",
                                   std::string("The game's scene cannot be loaded:\n\n") + e.what() +
                                       "\n\nReinstalling the game should mend it.",
                                   presentation->GetWindow());
            }
            teardown();
            return 1;
        }
        if (options.horde) {
            engine::SceneObject* hub = scene.FindPath("GameManager");
            if (!hub) {
                engine::Log::Error("The horde drill needs the GameManager object, which the scene lacks");
                teardown();
                return 1;
            }
            auto& drill = hub->Add<game::HordeDrill>();
            drill.Enemies = static_cast<int32_t>(*options.horde);
            drill.Arsenal = options.hordeArsenal;
        }
    }

    // The splash screen loads the rest of the content behind its bar and
    // names any file that is missing or broken, the scene's own included.
    preloader = std::make_unique<engine::Preloader>(assets);
    preloader->AddProblems(assets.Errors());
    if (playerWindow) {
        preloader->tellPlayer = [&presentation](const std::string& title, const std::string& text) {
            engine::TellPlayer(title, text, presentation->GetWindow());
        };
    }
    scene.AddSystem(*preloader);

    engine::Runner runner(scene);
    const std::optional<uint64_t> frames =
        options.frames ? std::optional<uint64_t>(static_cast<uint64_t>(*options.frames)) : std::nullopt;
    int status = 0;
    uint64_t ran = 0;
    // Scripted runs draw only when a screenshot asks for a picture: a minute
    // of battle then takes seconds, not minutes.
    if (scripted) scene.RemoveSystem(presentation->GetRenderer());
    engine::Log::Info(options.script   ? "Running the script " + *options.script
                      : recording      ? "Running the replay of " + std::to_string(recording->frames.size()) + " frames"
                      : options.soak   ? std::string("Running the soak")
                      : view.headless  ? std::string("Running headless")
                                       : std::string("Running in the window"));
    try {
        if (options.script) {
            status = engine::RunScriptFile(*options.script, scene, options.dt.value_or(1.0 / 60.0),
                                           engine::PlayerScriptHooks(scene, ui->GetInput(), &presentation->GetRenderer()));
            ran = scene.Time().frame;
        } else if (recording) {
            ran = engine::ReplaySource::Run(scene, *recording);
        } else if (options.soak) {
            status = RunSoak(scene, *ui, presentation->GetRenderer(), seed, *options.soak, options.dt.value_or(1.0 / 60.0),
                             options.soakRssLimit.value_or(5.0));
            ran = scene.Time().frame;
        } else {
            if (options.screenshot && frames && *frames > 0)
                presentation->GetRenderer().ScreenshotAtFrame(*frames, *options.screenshot);
            runner.beforeFrame = [&ui] { return !ui->GetInput().QuitRequested(); };
            PaceByScreen(runner, *presentation);
#ifdef __EMSCRIPTEN__
            // The browser drives the frames; after a frame whose commit wrote
            // rows, the save folder is copied to the browser's storage.
            if (!options.dt && !frames) {
                engine::ExposeStoreToPage(store.get());
                engine::ExposeSceneToPage(&scene);
                runner.RunInBrowser([&store, written = store->RowsWritten()]() mutable {
                    if (store->RowsWritten() == written) return;
                    written = store->RowsWritten();
                    EM_ASM(Module.hfSyncStore(););
                });
            }
#endif
            ran = options.dt ? runner.RunFixed(frames, *options.dt) : runner.RunRealTime(frames);
            if (options.screenshot && !(frames && *frames > 0)) {
                presentation->GetRenderer().Screenshot(*options.screenshot);
                if (!view.headless) scene.RunFrame(0.0);  // a window's frame is captured as it is drawn
            }
            if (options.screenshot && !engine::Runner::StopSignal())
                status = ScreenshotStatus(presentation->GetRenderer(), *options.screenshot);
        }
    } catch (const std::exception& e) {
        // A fault in the game (a missing scene reference, say): say what and
        // where, and stop; the store keeps what the game wrote.
        engine::Log::Error("The game stopped on a fault in frame " + std::to_string(scene.Time().frame) + ": " +
                           e.what());
        try {
            teardown();
        } catch (const std::exception&) {
            // the scene is in no state for its teardown hooks; the services still go in order
        }
        return 3;
    }
    // SIGINT or SIGTERM: the last frame run is committed; the dump shows it.
    if (const int signal = engine::Runner::StopSignal()) status = 128 + signal;
    if (status != 0 && status < 128 && (options.script || options.soak)) {  // a script error is the last thing said
        teardown();
        return status;
    }
    if (options.dump && !WriteDump(scene, *options.dump) && status == 0) status = 1;
    if (const engine::Window* window = presentation->GetWindow()) {
        engine::RememberWindow(*store, *window);
        store->Commit();
    }
    if (const int signal = engine::Runner::StopSignal())
        engine::Log::Info(std::string("Stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + " after " +
                          std::to_string(ran) + " frames");
    else
        engine::Log::Info("Stopped after " + std::to_string(ran) + " frames");
    teardown();
    return status;
}
