/*
 * Replays a text file of timed input events through SDL's event queue. Load checks the whole file
 * and keeps its entries sorted by frame, giving up at the first bad line. BeginFrame then walks
 * that list once with an index that only moves forward, and pushes whatever is due by the scene's
 * current frame.
 */
#include "platform/host/sdl_event_feed.h"

#include <SDL.h>

#include <fstream>
#include <sstream>

#include "platform/core/echo_text.h"

namespace engine {

std::optional<SdlEventFeed> SdlEventFeed::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = EchoText(file.string(), 200) + ": cannot be read";
        return std::nullopt;
    }
    SdlEventFeed feed;
    std::string line;
    // The count includes blank lines and comments, so the number in an error matches the line in
    // the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Entry e;
        words >> e.frame >> e.kind;
        bool ok = static_cast<bool>(words);
        if (e.kind == "mousedown" || e.kind == "mousemove" || e.kind == "mouseup")
            ok = ok && (words >> e.x >> e.y);
        else if (e.kind == "keydown" || e.kind == "keyup")
            ok = ok && (words >> e.key);
        else
            ok = ok && (e.kind == "focuslost" || e.kind == "quit");
        // Frames may repeat but not go back, since BeginFrame stops at the first entry that is not
        // yet due: 365 after 366 is an error, 366 twice is two events in one frame.
        if (!ok || (!feed.entries_.empty() && e.frame < feed.entries_.back().frame)) {
            error = EchoText(file.string(), 200) + ":" + std::to_string(number) +
                    ": not an event: " + EchoText(line);
            return std::nullopt;
        }
        feed.entries_.push_back(std::move(e));
    }
    return feed;
}

void SdlEventFeed::BeginFrame(Scene& scene) {
    const uint64_t frame = scene.Time().frame;
    // With <= an entry whose frame number was skipped, or lies before the first frame seen, is
    // still sent, late rather than never.
    for (; next_ < entries_.size() && entries_[next_].frame <= frame; ++next_) {
        const Entry& e = entries_[next_];
        // Zeroed, so fields not set below, such as the window ID and timestamp, are 0.
        SDL_Event event{};
        if (e.kind == "mousedown" || e.kind == "mouseup") {
            event.type = e.kind == "mousedown" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = e.kind == "mousedown" ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = static_cast<int>(e.x);
            event.button.y = static_cast<int>(e.y);
        } else if (e.kind == "mousemove") {
            event.type = SDL_MOUSEMOTION;
            event.motion.x = static_cast<int>(e.x);
            event.motion.y = static_cast<int>(e.y);
        } else if (e.kind == "keydown" || e.kind == "keyup") {
            event.type = e.kind == "keydown" ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.state = e.kind == "keydown" ? SDL_PRESSED : SDL_RELEASED;
            // The file gives only the key's name; the scancode is looked up from the keycode, so
            // that a reader of either field finds the key.
            event.key.keysym.sym = SDL_GetKeyFromName(e.key.c_str());
            event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
        } else if (e.kind == "focuslost") {
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        } else {
            // Only quit is left here, because Load refuses any other kind.
            event.type = SDL_QUIT;
        }
        // SDL copies the event into its queue, so the local may go out of scope.
        SDL_PushEvent(&event);
    }
}

}  // namespace engine
