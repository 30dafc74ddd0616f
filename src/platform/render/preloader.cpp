#include "platform/render/preloader.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/log.h"

namespace engine {

Preloader::Preloader(Assets& assets, size_t filesPerStep)
    : assets_(assets), perStep_(std::max<size_t>(1, filesPerStep)) {}

void Preloader::AddProblems(const std::vector<std::string>& lines) {
    Note(lines);
}

void Preloader::Begin() {
    if (started_) return;
    started_ = true;
    jobs_ = assets_.ContentJobs();
    CheckManifest();
}

// Files whose absence nothing else notices (a sprite's settings: without
// them it is drawn at another scale) are named here, from the content's own
// list of its files. A content folder without the list is not checked.
void Preloader::CheckManifest() {
    const std::filesystem::path dir = assets_.ContentDir();
    std::ifstream in(dir / kManifest);
    std::vector<std::string> missing;
    std::error_code ec;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#' || std::filesystem::exists(dir / line, ec)) continue;
        // Art the scene asked for is already named, as missing art.
        const bool named = std::any_of(problems_.begin(), problems_.end(), [&](const std::string& p) {
            return p.find(line) != std::string::npos;
        });
        if (named) continue;
        const bool settings =
            line.rfind("art/", 0) == 0 && std::filesystem::path(line).extension() == ".json";
        missing.push_back(settings ? "Sprite settings " + line +
                                         " are missing; the sprite is drawn at the default scale"
                                   : "Content file " + line + " is missing");
    }
    for (const std::string& line : missing) Log::Warning(line);
    Note(missing);
}

bool Preloader::Step() {
    Begin();
    for (size_t n = 0; n < perStep_ && next_ < jobs_.size(); ++n) Note(assets_.LoadJob(jobs_[next_++]));
    if (Done()) TellIfUnreadable();
    return Done();
}

void Preloader::Finish() {
    Begin();
    while (next_ < jobs_.size()) Note(assets_.LoadJob(jobs_[next_++]));
    TellIfUnreadable();
}

void Preloader::TellIfUnreadable() {
    if (!tellPlayer || fontChecked_) return;
    fontChecked_ = true;  // once, when the loading is done
    if (problems_.empty()) return;
    Font* font = assets_.GetFont();
    if (font->Open() != AssetState::Failed) return;
    std::string text = "Some game files could not be loaded, and no font can show them on screen:\n";
    constexpr size_t kShown = 12;  // the log has all of them
    for (size_t i = 0; i < problems_.size() && i < kShown; ++i) text += "\n" + problems_[i];
    if (problems_.size() > kShown) text += "\n... and " + std::to_string(problems_.size() - kShown) + " more";
    tellPlayer("Hordefall: damaged game files", text);
}

float Preloader::Progress() const {
    if (!started_) return 0.0f;
    return jobs_.empty() ? 1.0f : static_cast<float>(next_) / static_cast<float>(jobs_.size());
}

// The lines name files by their full path; the part inside the content
// directory is what a player (or a bug report) needs.
void Preloader::Note(const std::vector<std::string>& lines) {
    const std::string dir = (assets_.ContentDir() / "").string();
    for (std::string line : lines) {
        for (size_t at; !dir.empty() && (at = line.find(dir)) != std::string::npos;)
            line.erase(at, dir.size());
        if (std::find(problems_.begin(), problems_.end(), line) == problems_.end()) problems_.push_back(line);
    }
}

}  // namespace engine
