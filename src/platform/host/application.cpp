#include "platform/host/application.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_file.h"
#include "platform/host/adverts.h"
#include "platform/host/adverts_card.h"
#include "platform/host/demo.h"
#include "platform/host/player_message.h"
#include "platform/host/replay.h"
#include "platform/host/runner.h"
#include "platform/host/script.h"
#include "platform/host/script_hooks.h"
#include "platform/host/sdl_event_feed.h"
#include "platform/host/soak_bot.h"
#include "platform/host/state_dump.h"
#include "platform/physics/physics.h"
#include "platform/render/preloader.h"
#include "platform/render/presentation.h"
#include "platform/render/window.h"
#include "platform/render/window_memory.h"
#include "platform/store/prefs.h"
#include "platform/store/store_commit.h"
#include "platform/ui/ui_services.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/web/page_hooks.h"
#endif

namespace engine {
namespace {

void DeclareFlags(CommandLine& cl, Application::Options& o, const Application::Identity& id) {
    cl.Switch("--help", &o.help, "Show this help and exit");
    cl.Switch("--version", &o.version, "Show the version and exit");
    cl.Unsigned("--seed", "N", &o.seed,
                "Seed of the random source (default: from the clock, written to the log)");
    cl.Text("--store", "PATH", &o.store,
            "Where progress is saved (default: $" + id.environmentPrefix + "STORE or the data directory)");
    cl.Switch("--headless", &o.headless, "Run without a window or an audio device");
    cl.Integer("--frames", "N", &o.frames, "Run N frames, then exit", 0);
    cl.Number("--dt", "S", &o.dt, "Fixed frame time in seconds instead of the real clock", 1e-6, 1.0);
    cl.Text("--log-level", "LEVEL", &o.logLevel, "debug, info, warning or error (default: info)");
    cl.Text("--script", "FILE", &o.script,
            "Run a script of commands headless, then exit (see docs/scripts.md)");
    cl.Text("--record", "FILE", &o.record, "Record the seed, frame times and input of this session");
    cl.Text("--replay", "FILE", &o.replay, "Replay a recorded session headless, then exit");
    cl.Text("--dump", "FILE", &o.dump, "Write the state dump (JSON) when the run ends");
    cl.Switch("--no-ads", &o.noAds, "Show no adverts (a rewarded video counts as skipped)");
    cl.Switch("--demo", &o.demo, "Show the engine showcase instead of the game");
    cl.Text("--screenshot", "FILE", &o.screenshot,
            "Write frame N of --frames N (else the last frame) as PNG");
    cl.Number("--soak", "S", &o.soak,
              "Play S seconds of game time with a seeded random player, headless, and report", 1.0, 1e7);
    cl.Number("--soak-rss-limit", "PERCENT", &o.soakRssLimit,
              "Fail a soak whose memory floor grew more after its warm-up (default 5)", 0.0, 1e6);
    cl.Text("--sound-capture", "FILE", &o.soundCapture,
            "Write the mixed sound of this run to a WAV file (opens an audio device even headless; keeps "
            "real-time pace)");
    cl.Size("--size", "WxH", &o.size,
            "Window size (default 540x960), or the headless image size (default 1080x1920)", 16384);
}

bool WriteDump(Scene& scene, const std::string& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << DumpState(scene).dump(2) << "\n";
    if (!out) Log::Error("Cannot write the state dump " + file);
    return static_cast<bool>(out);
}

// The random player; exits 4 when the floor of resident memory grew by
// more than `rssLimit` percent after the warm-up (a leak).
int RunSoak(Scene& scene, UiServices& ui, Renderer& renderer, uint64_t seed, double seconds, double dt,
            double rssLimit, const std::string& leakBytes) {
    SoakBot bot(scene, ui.GetFocus(), PlayerScriptHooks(scene, ui.GetInput(), nullptr), seed);
    bot.draw = [&] { renderer.Render(scene); };
    // For the gate's own test: a leak of this many bytes a frame.
    if (!leakBytes.empty())
        bot.leakBytesPerFrame = static_cast<size_t>(std::strtoull(leakBytes.c_str(), nullptr, 10));
    const SoakBot::Report report = bot.Run(seconds, dt);
    std::printf("%s\n", report.Summary().c_str());
    std::fflush(stdout);
    if (report.stopped) return 0;  // too short to judge; the signal's code follows
    if (report.growthPercent > rssLimit) {
        Log::Error("The soak's memory floor grew by more than " + std::to_string(rssLimit).substr(0, 4) +
                   " % after the warm-up: a leak");
        return 4;
    }
    return 0;
}

// A windowed real-time run sleeps while nothing changes on screen.
void PaceByScreen(Runner& runner, const Presentation& presentation) {
    Window* window = presentation.GetWindow();
    if (!window) return;
    Renderer* renderer = &presentation.GetRenderer();
    runner.frameReport = [window, renderer] {
        FramePacer::Frame f;
        const RenderStats& stats = renderer->LastFrameStats();
        f.drawn = !stats.skipped;
        f.ambient = !stats.worldChanged;
        f.input = window->EventsPumped() > 0;
        f.hidden = window->IsMinimized();
        return f;
    };
    runner.waitForInput = [window](double seconds) { window->WaitForEvent(seconds); };
}

// A screenshot that was asked for and not written is a failed run.
int ScreenshotStatus(const Renderer& renderer, const std::string& file) {
    if (renderer.ScreenshotsWritten() > 0) return 0;
    // A failed write said why; else the run ended before the frame came.
    if (renderer.ScreenshotsFailed() == 0)
        Log::Error("No screenshot: the run ended before " + file + " was taken");
    return 1;
}

}  // namespace

Application::Application(int argc, char** argv, Identity identity)
    : identity_(std::move(identity)), argv_(argv, argv + argc), commandLine_(identity_.name) {
    DeclareFlags(commandLine_, options_, identity_);
}

Application::Application(int argc, char** argv) : Application(argc, argv, Identity{}) {}

Application::~Application() {
    try {
        Teardown();
    } catch (const std::exception&) {
        // the scene is in no state for its teardown hooks; the services still go in order
    }
}

std::string Application::Env(const char* name) const {
    const char* value = std::getenv((identity_.environmentPrefix + name).c_str());
    return value ? value : "";
}

std::optional<std::string> Application::Parse() {
    parsed_ = true;
    return commandLine_.Parse(static_cast<int>(argv_.size()), argv_.data());
}

int Application::Run() {
    Runner::InstallSignalHandlers();
    // Past a file-size limit (ulimit -f) a write fails with EFBIG, which the
    // store handles as a full disk, instead of the signal killing the game.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const std::string& name = identity_.name;
    if (!parsed_) {
        if (auto error = Parse()) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error->c_str());
            return 2;
        }
    }
    Options& o = options_;
    if (o.help) {
        std::fputs(commandLine_.Help().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("%s %s\n", name.c_str(), identity_.version.c_str());
        return 0;
    }
    if (o.logLevel) {
        const auto level = Log::ParseLevel(*o.logLevel);
        if (!level) {
            std::fprintf(stderr, "%s: flag --log-level expects debug, info, warning or error, got \"%s\"\n",
                         name.c_str(), o.logLevel->c_str());
            return 2;
        }
        Log::SetLevel(*level);
    }
    if (o.record && (o.headless || o.script || o.replay)) {
        std::fprintf(stderr, "%s: flag --record records windowed play only\n", name.c_str());
        return 2;
    }
    if (checkFlags) {
        if (auto error = checkFlags()) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error->c_str());
            return 2;
        }
    }
    if (o.screenshot && (o.script || o.replay || o.soak)) {
        std::fprintf(stderr,
                     "%s: flag --screenshot does not go with --%s (a script takes its pictures with "
                     "its screenshot command)\n",
                     name.c_str(),
                     o.script   ? "script"
                     : o.replay ? "replay"
                                : "soak");
        return 2;
    }
    if (o.replay) {
        std::string error;
        std::optional<Recording> recording = Recording::Load(*o.replay, error);
        if (!recording) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return 2;
        }
        recording_ = std::make_unique<Recording>(std::move(*recording));
    }
    scripted_ = o.script || o.replay || o.soak;
    if (const int status = Start()) return status;
    if (const int status = LoadScene()) {
        Teardown();
        return status;
    }
    return RunMode();
}

// The services, bottom-up.
int Application::Start() {
    const Options& o = options_;
    Presentation::Options view;
    if (o.size) std::tie(view.width, view.height) = *o.size;
    view.headless = o.headless || scripted_;
    if (o.soundCapture) view.soundCapture = *o.soundCapture;
    // A dialog waits for the player: only for a window someone plays in, not a
    // run of a set number of frames (tests and tools).
    playerWindow_ = !view.headless && !o.frames;

    const std::filesystem::path storePath =
        Prefs::DefaultPath(o.store ? o.store->c_str() : nullptr, identity_.name, identity_.environmentPrefix);
    std::error_code ec;
    std::filesystem::create_directories(storePath.parent_path(), ec);
#ifdef __EMSCRIPTEN__
    // The page's log is the browser console: a file next to the store would be
    // copied into the browser's storage with every save and grow there.
    // A page without the browser's storage (a private window) plays with a store in memory.
    // The script inside is JavaScript, which clang-format would break.
    // clang-format off
    const bool pageKeepsNothing = EM_ASM_INT(return Module.hfStoreKept === false ? 1 : 0;) != 0;
    // clang-format on
    store_ = Prefs::Open(pageKeepsNothing ? std::filesystem::path() : storePath);
#else
    Log::OpenFile(storePath.parent_path() / (identity_.name + ".log"));
    store_ = Prefs::Open(storePath);
#endif

    seed_ = recording_ ? recording_->seed : o.seed ? *o.seed : Random::TimeSeed();
    Log::Info(identity_.title + " " + identity_.version + " starting, seed " + std::to_string(seed_) +
              (store_->InMemory() ? ", store in memory" : ", store " + storePath.string()));
    random_ = std::make_unique<Random>(seed_);
    if (storeOpened) storeOpened(*store_);

    physics_ = std::make_unique<PhysicsWorld>(Vec2{0.0f, 0.0f});  // seen from above: no gravity
    if (physicsStarted) physicsStarted(*physics_);
    scene_ = std::make_unique<Scene>();
    Scene& scene = *scene_;
    scene.SetRandom(random_.get());
    scene.SetStore(store_.get());
    storeCommit_ = std::make_unique<StoreCommit>(*store_);
    systems_.push_back(scene.AddSystem(*storeCommit_));
    systems_.push_back(scene.AddSystem(*physics_));
    if (!view.headless && !o.size) {
        // The window comes back as the player left it.
        const WindowPlacement placement = RecallWindow(*store_);
        view.width = placement.width;
        view.height = placement.height;
        view.fullscreen = placement.fullscreen;
    }
    presentation_ = Presentation::Start(view);
    if (!presentation_) {
        Teardown();
        return 1;
    }
    // Closing the window ends the run; every loop of frames checks for it.
    if (Window* window = presentation_->GetWindow()) window->onClose = [] { Runner::RequestQuit(); };
    // End-to-end tests of a window play through SDL's own event queue.
    if (const std::string events = Env("TEST_EVENTS"); !events.empty() && !view.headless) {
        std::string error;
        std::optional<SdlEventFeed> feed = SdlEventFeed::Load(events, error);
        if (!feed) {
            std::fprintf(stderr, "%s: %s\n", identity_.name.c_str(), error.c_str());
            Teardown();
            return 2;
        }
        feed_ = std::make_unique<SdlEventFeed>(std::move(*feed));
        systems_.push_back(
            scene.AddSystem(*feed_));  // its phase comes before the window's, which pumps the queue
    }
    presentation_->Attach(scene);
    ui_ = std::make_unique<UiServices>(scene, presentation_->GetRenderer(), presentation_->GetWindow());
    if (recording_) {
        // Its phase puts its events in before the input's snapshot.
        replaySource_ = std::make_unique<ReplaySource>(ui_->GetInput(), *recording_);
        systems_.push_back(scene.AddSystem(*replaySource_));
    }
    // A replay shows the adverts that the recorded window showed.
    if (o.noAds || (scripted_ && !(recording_ && recording_->adverts)))
        adverts_ = std::make_unique<NoAdverts>();
    else
        adverts_ = std::make_unique<StandInAdverts>(scene);
    systems_.push_back(scene.AddSystem(*adverts_));
    if (o.record) {
        recorder_ = std::make_unique<InputRecorder>(ui_->GetInput(), seed_, *o.record, !o.noAds);
        if (!recorder_->Ok()) {
            Teardown();
            return 1;
        }
        systems_.push_back(scene.AddSystem(*recorder_));
    }
    return 0;
}

int Application::LoadScene() {
    Scene& scene = *scene_;
    Assets& assets = presentation_->GetAssets();
    if (options_.demo) {
        BuildDemoScene(scene, assets, presentation_->GetRenderer());
    } else {
        const std::filesystem::path folder = assets.ContentDir() / "scenes";
        try {
            std::error_code ec;
            // The other scene files add to this one; without it there is no game, only a black screen.
            if (!std::filesystem::is_regular_file(folder / "game.json", ec))
                throw SceneFileError((folder / "game.json").string() + " is missing");
            LoadSceneFolder(scene, folder, [&assets](std::string_view kind, std::string_view name) {
                return assets.Resolve(kind, name);
            });
        } catch (const SceneFileError& e) {
            Log::Error(std::string("The game scene cannot be loaded: ") + e.what());
            // A player's window would close with the reason only in the log.
            if (playerWindow_) {
                TellPlayer(identity_.title + " cannot start",
                           std::string("The game's scene cannot be loaded:\n\n") + e.what() +
                               "\n\nReinstalling the game should mend it.",
                           presentation_->GetWindow());
            }
            return 1;
        }
        if (sceneLoaded && !sceneLoaded(scene)) return 1;
    }

    // The splash screen loads the rest of the content behind its bar and
    // names any file that is missing or broken, the scene's own included.
    preloader_ = std::make_unique<Preloader>(assets);
    preloader_->AddProblems(assets.Errors());
    if (playerWindow_) {
        preloader_->tellPlayer = [this](const std::string& title, const std::string& text) {
            TellPlayer(title, text, presentation_->GetWindow());
        };
    }
    systems_.push_back(scene.AddSystem(*preloader_));
    return 0;
}

int Application::RunMode() {
    const Options& o = options_;
    Scene& scene = *scene_;
    Renderer& renderer = presentation_->GetRenderer();
    runner_ = std::make_unique<Runner>(scene);
    Runner& runner = *runner_;
    const std::optional<uint64_t> frames =
        o.frames ? std::optional<uint64_t>(static_cast<uint64_t>(*o.frames)) : std::nullopt;
    const bool headless = presentation_->GetWindow() == nullptr;
    int status = 0;
    uint64_t ran = 0;
    // Scripted runs draw only when a screenshot asks for a picture: a minute
    // of battle then takes seconds, not minutes.
    if (scripted_) scene.RemoveSystem(renderer);
    Log::Info(o.script     ? "Running the script " + *o.script
              : recording_ ? "Running the replay of " + std::to_string(recording_->frames.size()) + " frames"
              : o.soak     ? std::string("Running the soak")
              : headless   ? std::string("Running headless")
                           : std::string("Running in the window"));
    try {
        if (o.script) {
            status = RunScriptFile(*o.script, scene, o.dt.value_or(1.0 / 60.0),
                                   PlayerScriptHooks(scene, ui_->GetInput(), &renderer));
            ran = scene.Time().frame;
        } else if (recording_) {
            ran = ReplaySource::Run(scene, *recording_);
        } else if (o.soak) {
            status = RunSoak(scene, *ui_, renderer, seed_, *o.soak, o.dt.value_or(1.0 / 60.0),
                             o.soakRssLimit.value_or(5.0), Env("SOAK_LEAK_BYTES"));
            ran = scene.Time().frame;
        } else {
            if (o.screenshot && frames && *frames > 0) renderer.ScreenshotAtFrame(*frames, *o.screenshot);
            runner.beforeFrame = [this] { return !ui_->GetInput().QuitRequested(); };
            PaceByScreen(runner, *presentation_);
#ifdef __EMSCRIPTEN__
            // The browser drives the frames; after a frame whose commit wrote
            // rows, the save folder is copied to the browser's storage. The
            // WAL is folded in first, so the copy is the small store file
            // alone (a WAL grown to megabytes was copied whole every time).
            if (!o.dt && !frames) {
                ExposeStoreToPage(store_.get());
                ExposeSceneToPage(&scene);
                runner.RunInBrowser([store = store_.get(), written = store_->RowsWritten()]() mutable {
                    if (store->RowsWritten() == written) return;
                    written = store->RowsWritten();
                    store->Checkpoint();
                    EM_ASM(Module.hfSyncStore(););
                });
            }
#endif
            ran = o.dt ? runner.RunFixed(frames, *o.dt) : runner.RunRealTime(frames);
            if (o.screenshot && !(frames && *frames > 0)) {
                renderer.Screenshot(*o.screenshot);
                if (!headless) scene.RunFrame(0.0);  // a window's frame is captured as it is drawn
            }
            if (o.screenshot && !Runner::StopSignal()) status = ScreenshotStatus(renderer, *o.screenshot);
        }
    } catch (const std::exception& e) {
        // A fault in the game (a missing scene reference, say): say what and
        // where, and stop; the store keeps what the game wrote.
        Log::Error("The game stopped on a fault in frame " + std::to_string(scene.Time().frame) + ": " +
                   e.what());
        try {
            Teardown();
        } catch (const std::exception&) {
            // the scene is in no state for its teardown hooks; the services still go in order
        }
        return 3;
    }
    return Finish(status, ran);
}

int Application::Finish(int status, uint64_t ran) {
    const Options& o = options_;
    // SIGINT or SIGTERM: the last frame run is committed; the dump shows it.
    if (const int signal = Runner::StopSignal()) status = 128 + signal;
    if (status != 0 && status < 128 && (o.script || o.soak)) {  // a script error is the last thing said
        Teardown();
        return status;
    }
    if (o.dump && !WriteDump(*scene_, *o.dump) && status == 0) status = 1;
    if (const Window* window = presentation_->GetWindow()) {
        RememberWindow(*store_, *window);
        store_->Commit();
    }
    if (const int signal = Runner::StopSignal())
        Log::Info(std::string("Stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + " after " +
                  std::to_string(ran) + " frames");
    else
        Log::Info("Stopped after " + std::to_string(ran) + " frames");
    Teardown();
    return status;
}

// The scene goes first, while every service is there for its components to
// let go of; then the services, the last started first.
void Application::Teardown() {
    auto drop = [this](auto& service, const char* what) {
        if (!service) return;
        service.reset();
        teardownLog_.emplace_back(what);
    };
    runner_.reset();
    if (scene_) scene_->Clear();
    systems_.clear();
    drop(preloader_, "preloader");
    drop(recorder_, "recorder");
    drop(adverts_, "adverts");
    drop(replaySource_, "replay");
    drop(ui_, "ui");
    drop(feed_, "event feed");
    drop(presentation_, "presentation");
    drop(scene_, "scene");
    drop(physics_, "physics");
    drop(random_, "random");
    storeCommit_.reset();
    drop(store_, "store");
}

}  // namespace engine
