// Player input for end-to-end tests of a window: a text file of events,
// each pushed into SDL's own queue at the start of its frame, so the window
// pumps it and the input takes it in exactly as it does a player's. Runs
// under SDL's dummy video driver (or any other), with no display.
//
//   # frame  event
//   360 mousedown 270 907        the left button, in window coordinates
//   365 mousemove 300 880
//   366 mouseup 300 880
//   400 keydown Escape           a key by its SDL name
//   401 keyup Escape
//   900 focuslost
//   950 quit                     the window's close button
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/scene.h"

namespace engine {

class SdlEventFeed final : public System {
public:
    SystemPhase Phase() const override { return SystemPhase::Events; }
    // Nothing, and the reason, when the file cannot be read or has a bad line.
    static std::optional<SdlEventFeed> Load(const std::filesystem::path& file, std::string& error);

    // Add it before the window, which pumps the queue in its own BeginFrame.
    void BeginFrame(Scene& scene) override;

private:
    struct Entry {
        uint64_t frame;
        std::string kind;
        float x = 0.0f, y = 0.0f;
        std::string key;
    };
    std::vector<Entry> entries_;  // in file order
    size_t next_ = 0;
};

}  // namespace engine
