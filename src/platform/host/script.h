// Scripted sessions: a text file of commands that drives the running game
// with a fixed frame time, one command a line (blank lines and # comments
// are skipped). Arguments may be "quoted" to keep blanks.
//
//   frames N                  run N frames
//   wait S                    run frames until S more seconds of game time have passed (at least one)
//   dt S                      the frame time from the next frame on
//   click NAME-OR-PATH        press and release the pointer on that UI element's centre (two frames)
//   tap2 NAME-OR-PATH         a second finger taps that element's centre, whatever the pointer does (one
//   frame) pointer down X Y | pointer move X Y | pointer up    canvas pixels (1080 wide), origin top-left key
//   down K | key up K     a key by its SDL name (gamepad buttons: "Pad A", "Pad Up", ...) stick X Y the
//   gamepad's left stick, -1..1 each way, y up (stick 0 0 lets go) blur                      the window loses
//   the focus screenshot FILE           a PNG of the current frame dump FILE                 the state dump
//   as JSON expect TARGET OP VALUE    fail unless it holds; TARGET is OBJECT.FIELD (see docs/scripts.md) set
//   OBJECT.Component.field VALUE   a number, flag, text, x,y(,z) or #RRGGBB(AA) field (a test's shortcut)
//
// Objects are found by path from the root ("Canvas/Menu/Play") or, when
// unique among active objects, by name. An error prints FILE:LINE: message.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class Scene;
class SceneObject;

// What the script needs from the presentation side; each returns an error
// message, or nothing on success. Unset hooks make their commands fail.
struct ScriptHooks {
    std::function<std::optional<std::string>(SceneObject&)> pressAt;  // pointer down on the element's centre
    std::function<std::optional<std::string>(SceneObject&)> secondTapAt;  // a second finger's tap there
    std::function<void(Vec2)> pointerDown;
    std::function<void(Vec2)> pointerMove;
    std::function<void()> pointerUp;
    std::function<std::optional<std::string>(std::string_view key, bool down)> key;
    std::function<void(Vec2)> stick;
    std::function<void()> focusLost;
    std::function<std::optional<std::string>(const std::filesystem::path&)> screenshot;
};

struct ScriptCommand {
    int line = 0;
    std::string name;  // "frames", "pointer down", ...
    std::vector<std::string> args;
};

struct ScriptFailure {
    int line = 0;  // 0: the file as a whole
    std::string message;
};

// Parses the whole file first, so a typo fails before anything runs.
std::optional<ScriptFailure> ParseScript(std::string_view text, std::vector<ScriptCommand>& out);

class ScriptRunner {
public:
    ScriptRunner(Scene& scene, double dt, ScriptHooks hooks)
        : scene_(scene), dt_(dt), hooks_(std::move(hooks)) {}

    // Runs the commands; the first failure stops the run, and so does
    // SIGINT or SIGTERM (between two frames, without a failure: Stopped()).
    std::optional<ScriptFailure> Run(const std::vector<ScriptCommand>& commands);
    double Dt() const { return dt_; }
    bool Stopped() const { return stopped_; }

private:
    std::optional<std::string> Execute(const ScriptCommand& c);
    std::optional<std::string> Expect(const ScriptCommand& c);
    std::optional<std::string> Set(const ScriptCommand& c);
    SceneObject* FindObject(const std::string& nameOrPath, std::string& error) const;
    bool Frame();  // false: the run was asked to stop, no frame ran

    Scene& scene_;
    double dt_;
    ScriptHooks hooks_;
    bool stopped_ = false;
};

// Reads, parses and runs a script file; prints "FILE:LINE: message" on stderr
// and returns 1 on failure, 0 when the script ran to its end.
int RunScriptFile(const std::filesystem::path& file, Scene& scene, double dt, ScriptHooks hooks);

}  // namespace engine
