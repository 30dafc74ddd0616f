// Recordings of play and their replays. A recording holds the seed, every
// frame's duration and every input event with the frame it came in, so a
// headless replay with the same seed and an empty store runs the same session:
// a player's bug report becomes a file.
//
// The file is JSON lines:
//   {"recording": 1, "version": "0.1.0", "seed": 42}
//   {"f": 12, "e": "down", "x": 540, "y": 1500}      an input event of frame 12
//   {"f": 12, "dt": 0.016667}                         frame 12 lasted this long
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/scene.h"

namespace engine {

// Writes a recording while the game runs. Add it as a system of the scene
// (it writes each frame's duration at the end of the frame).
class InputRecorder final : public System {
public:
    InputRecorder(Input& input, uint64_t seed, const std::filesystem::path& file);
    ~InputRecorder() override;
    bool Ok() const { return static_cast<bool>(out_); }
    void BeginFrame(Scene& scene) override { frame_ = scene.Time().frame; }
    void EndFrame(Scene& scene) override;

private:
    Input& input_;
    std::ofstream out_;
    uint64_t frame_ = 0;
};

struct Recording {
    uint64_t seed = 0;
    struct Frame {
        double dt = 0.0;
        std::vector<Input::Event> events;
    };
    std::vector<Frame> frames;  // frames[0] is frame 1

    // Nothing, and an error message, when the file is not a recording.
    static std::optional<Recording> Load(const std::filesystem::path& file, std::string& error);
};

// Feeds a recording's events back into the input, frame by frame. Add it as
// a system before the input, then run the recording's frames with their dts.
class ReplaySource final : public System {
public:
    ReplaySource(Input& input, const Recording& recording) : input_(input), recording_(recording) {}
    void BeginFrame(Scene& scene) override;

    // Runs every recorded frame with its recorded duration.
    static void Run(Scene& scene, const Recording& recording);

private:
    Input& input_;
    const Recording& recording_;
};

}  // namespace engine
