// Loads the content directory a few files per frame, so a loading screen can
// show the work happening (and name what failed) instead of the game
// freezing before its first picture. Registered with the scene as a System;
// the loading screen drives it with Step() and may Finish() the rest at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/render/assets.h"

namespace engine {

class Preloader final : public System {
public:
    static constexpr size_t kFilesPerStep = 4;
    // The content's list of its own files, one path a line, relative to the
    // content directory (tools/content_manifest.sh writes it).
    static constexpr const char* kManifest = "manifest.txt";

    explicit Preloader(Assets& assets, size_t filesPerStep = kFilesPerStep);

    // Problems met before the loading began (the scene's own references);
    // they are reported with the loader's own.
    void AddProblems(const std::vector<std::string>& lines);

    // Loads the next few files. True once everything is loaded.
    bool Step();
    // Loads whatever is left, now.
    void Finish();

    bool Done() const { return started_ && next_ >= jobs_.size(); }
    size_t Loaded() const { return next_; }
    size_t Total() const { return jobs_.size(); }
    float Progress() const;  // 0..1
    // One line per missing or broken file, naming it (relative to the content directory).
    const std::vector<std::string>& Problems() const { return problems_; }

    // Set for a player's window (to TellPlayer): when the loading is done and
    // some files are missing but no font can draw the loading screen's list
    // of them, the list is given to it instead, once.
    std::function<void(const std::string& title, const std::string& text)> tellPlayer;

    // The loader of a scene, or nullptr when it has none (tests, tools).
    static Preloader* Of(Scene& scene) { return scene.GetSystem<Preloader>(); }

private:
    void Begin();
    void CheckManifest();
    void TellIfUnreadable();
    void Note(const std::vector<std::string>& lines);

    Assets& assets_;
    size_t perStep_;
    std::vector<AssetJob> jobs_;
    size_t next_ = 0;
    bool started_ = false;
    bool fontChecked_ = false;
    std::vector<std::string> problems_;
};

}  // namespace engine
