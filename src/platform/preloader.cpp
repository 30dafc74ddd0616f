#include "platform/preloader.h"

#include <algorithm>

namespace engine {

Preloader::Preloader(Assets& assets, size_t filesPerStep) : assets_(assets), perStep_(std::max<size_t>(1, filesPerStep)) {}

void Preloader::AddProblems(const std::vector<std::string>& lines) { Note(lines); }

void Preloader::Begin() {
    if (started_) return;
    started_ = true;
    jobs_ = assets_.ContentJobs();
}

bool Preloader::Step() {
    Begin();
    for (size_t n = 0; n < perStep_ && next_ < jobs_.size(); ++n) Note(assets_.LoadJob(jobs_[next_++]));
    return Done();
}

void Preloader::Finish() {
    Begin();
    while (next_ < jobs_.size()) Note(assets_.LoadJob(jobs_[next_++]));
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
        for (size_t at; !dir.empty() && (at = line.find(dir)) != std::string::npos;) line.erase(at, dir.size());
        if (std::find(problems_.begin(), problems_.end(), line) == problems_.end()) problems_.push_back(line);
    }
}

}  // namespace engine
