// Recordings of play and their replays. A recording holds the seed, every
// frame's duration and every input event with the frame that took it in, so
// a headless replay with the same seed and an empty store runs the same
// session: a player's bug report becomes a file.
//
// The file is JSON lines, each frame's written (and flushed) as it ends:
//   {"recording": 1, "version": "0.1.0", "seed": 42, "adverts": true}
//   {"f": 12, "e": "down", "x": 540, "y": 1500}      an input event of frame 12
//   {"f": 12, "dt": 0.016667}                         frame 12 lasted this long
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/input/input.h"

namespace engine {

// The layout of recording files this game writes and reads.
inline constexpr int kRecordingVersion = 1;

// Writes a recording while the game runs. Add it as a system of the scene:
// it writes down the events each frame's input snapshot took in, then the
// frame's duration, at the end of the frame.
class InputRecorder final : public System {
public:
    // `adverts`: whether adverts are shown, so the replay shows them too.
    InputRecorder(Input& input, uint64_t seed, const std::filesystem::path& file, bool adverts = false);
    ~InputRecorder() override;
    bool Ok() const { return static_cast<bool>(out_); }
    void EndFrame(Scene& scene) override;

private:
    Input& input_;
    std::filesystem::path file_;
    std::ofstream out_;
    std::vector<Input::Event> frameEvents_;  // taken in during the frame under way
};

struct Recording {
    uint64_t seed = 0;
    bool adverts = false;
    struct Frame {
        double dt = 0.0;
        std::vector<Input::Event> events;
    };
    std::vector<Frame> frames;  // frames[0] is frame 1

    // The longest frame a recording may hold: a day and more (a machine
    // that slept), not 1e308.
    static constexpr double kMaxFrameSeconds = 100000.0;

    // Nothing, and an error message, when the file is not a recording. A
    // last line cut short (a game killed while writing) is dropped with a
    // warning in the log; everything before it replays.
    static std::optional<Recording> Load(const std::filesystem::path& file, std::string& error);
};

// Feeds a recording's events back into the input, frame by frame. Add it as
// a system before the input, then run the recording's frames with their dts.
class ReplaySource final : public System {
public:
    SystemPhase Phase() const override { return SystemPhase::Replay; }
    ReplaySource(Input& input, const Recording& recording) : input_(input), recording_(recording) {}
    void BeginFrame(Scene& scene) override;

    // Runs every recorded frame with its recorded duration; SIGINT and
    // SIGTERM stop it between two frames. Returns the frames run.
    static uint64_t Run(Scene& scene, const Recording& recording);

private:
    Input& input_;
    const Recording& recording_;
};

}  // namespace engine
