// The process from start to end: reads the command line, starts the engine's
// services in order (log and store, random source, physics, the scene, the
// presentation, input and UI, adverts, the recorder, the preloader), loads
// the scene folder, runs one mode (a window, a number of frames, a script, a
// replay, the soak, the browser's loop) and tears it all down in reverse:
// the scene is cleared while every service is still there, then the
// services go, the last started first.
//
// A game's main() makes one, registers its own types, flags and hooks, and
// returns Run().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/scene.h"
#include "platform/host/command_line.h"

namespace engine {

class Adverts;
class InputRecorder;
class PhysicsWorld;
class Prefs;
class Preloader;
class Presentation;
class Random;
class ReplaySource;
class StoreCommit;
class Runner;
struct Recording;
class SdlEventFeed;
class UiServices;

class Application {
public:
    // Who the program is: its name (flags, messages, the store's and the log's
    // names) and the prefix of its environment variables.
    struct Identity {
        std::string name = "hordefall";
        std::string title = "Hordefall";               // log lines and dialogs
        std::string environmentPrefix = "HORDEFALL_";  // <prefix>STORE, <prefix>TEST_EVENTS, ...
        std::string version = HF_VERSION;
    };

    // The engine's flags, as parsed.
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
        std::optional<std::string> soundCapture;
    };

    Application(int argc, char** argv, Identity identity);
    Application(int argc, char** argv);  // Hordefall's identity
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The command line, for the game's own flags (listed after the engine's).
    CommandLine& Flags() { return commandLine_; }
    const Options& GetOptions() const { return options_; }
    const Identity& GetIdentity() const { return identity_; }
    // Reads the command line; an error line (for status 2) when it is wrong.
    // Run() parses too, when this was not called.
    std::optional<std::string> Parse();

    // The game's hooks, each called once, in this order.
    std::function<std::optional<std::string>()> checkFlags;  // an error in the game's flags, or none
    std::function<void(Prefs&)> storeOpened;                 // mend stored values before anything reads them
    std::function<void(PhysicsWorld&)> physicsStarted;       // the collision layers, say
    std::function<bool(Scene&)> sceneLoaded;                 // false: cannot run (it logged why)

    // Starts, runs and tears down; the process's exit status: 0, 1 (a failed
    // run), 2 (bad flags), 3 (a fault in the game), 4 (a leaking soak),
    // 128 + signal (stopped by SIGINT or SIGTERM).
    int Run();

    // The services in the order they were taken down, for the tests.
    const std::vector<std::string>& TeardownLog() const { return teardownLog_; }

private:
    int Start();
    int LoadScene();
    int RunMode();
    int Finish(int status, uint64_t ran);
    void Teardown();
    std::string Env(const char* name) const;

    Identity identity_;
    std::vector<const char*> argv_;
    Options options_;
    CommandLine commandLine_;
    bool parsed_ = false;
    bool scripted_ = false;
    bool playerWindow_ = false;
    uint64_t seed_ = 0;
    std::vector<std::string> teardownLog_;

    // In the order they start; they go in reverse.
    std::unique_ptr<Recording> recording_;
    std::unique_ptr<Prefs> store_;
    std::unique_ptr<StoreCommit> storeCommit_;  // writes the store at each frame's end
    std::unique_ptr<Random> random_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Presentation> presentation_;
    std::unique_ptr<SdlEventFeed> feed_;
    std::unique_ptr<UiServices> ui_;
    std::unique_ptr<ReplaySource> replaySource_;
    std::unique_ptr<Adverts> adverts_;
    std::unique_ptr<InputRecorder> recorder_;
    std::unique_ptr<Preloader> preloader_;
    // On the heap with the rest: in a page the browser's loop keeps calling
    // it after the call that started the loop has been unwound.
    std::unique_ptr<Runner> runner_;
    std::vector<SystemHandle> systems_;  // what this object put on the scene
};

}  // namespace engine
