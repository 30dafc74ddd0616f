/*
 * Writes a session's input to a text file, one JSON object a line, and plays it back.
 * InputRecorder writes a header with the seed, gathers events through a listener and, in EndFrame,
 * puts out the frame's events followed by its "dt" line. Recording::Load checks such a file line
 * by line and rebuilds the frames. ReplaySource::Run then feeds each recorded time step to the
 * scene, while BeginFrame injects the events of the frame the scene is on. Frames are numbered
 * from 1 throughout, so frame f sits at index f - 1.
 */
#include "platform/host/replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/core/echo_text.h"
#include "platform/core/log.h"
#include "platform/host/runner.h"

namespace engine {
namespace {

// These names are part of the file layout: renaming one makes Load reject recordings that already
// contain it.
const char* KindName(Input::Event::Kind k) {
    switch (k) {
        case Input::Event::Kind::PointerDown:
            return "down";
        case Input::Event::Kind::PointerMove:
            return "move";
        case Input::Event::Kind::PointerUp:
            return "up";
        case Input::Event::Kind::KeyDown:
            return "keydown";
        case Input::Event::Kind::KeyUp:
            return "keyup";
        case Input::Event::Kind::Quit:
            return "quit";
        case Input::Event::Kind::Resize:
            return "resize";
        case Input::Event::Kind::LostFocus:
            return "blur";
        case Input::Event::Kind::Stick:
            return "stick";
        case Input::Event::Kind::SecondDown:
            return "down2";
        case Input::Event::Kind::SecondUp:
            return "up2";
    }
    return "?";
}

std::optional<Input::Event::Kind> KindOf(const std::string& name) {
    using K = Input::Event::Kind;
    // Searches by KindName, so the two directions cannot disagree; a new kind has to be added to
    // this list as well as to the switch, or Load calls it unknown.
    for (K k : {K::PointerDown, K::PointerMove, K::PointerUp, K::KeyDown, K::KeyUp, K::Quit, K::Resize,
                K::LostFocus, K::Stick, K::SecondDown, K::SecondUp})
        if (name == KindName(k)) return k;
    return std::nullopt;
}

// Shortest text that reads back as the same double (or float).
std::string Exact(double v) {
    char text[40];
    // 17 significant digits bring a finite double back unchanged: 0.1 is written as
    // 0.10000000000000001. The longest such text is 24 characters.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

}  // namespace

InputRecorder::InputRecorder(Input& input, uint64_t seed, const std::filesystem::path& file, bool adverts)
    : input_(input), file_(file), out_(file, std::ios::binary | std::ios::trunc) {
    // Without a file no listener is set, and EndFrame returns at once because the stream stays
    // failed.
    if (!out_) {
        Log::Error("Cannot write the recording " + EchoText(file.string(), 200));
        return;
    }
    // HF_VERSION must be a string literal, as it is joined to its neighbours at compile time.
    out_ << R"({"recording": )" << kRecordingVersion << R"(, "version": ")" HF_VERSION R"(", "seed": )"
         << seed << R"(, "adverts": )" << (adverts ? "true" : "false") << "}\n";
    out_.flush();
    input_.SetEventListener([this](const Input::Event& e) { frameEvents_.push_back(e); });
}

InputRecorder::~InputRecorder() {
    // The listener holds this object's address, so it has to go before the object does.
    input_.SetEventListener(nullptr);
    out_.flush();
}

// Call once the frame has run: it uses the scene's current frame number and delta for everything
// gathered since the previous call.
void InputRecorder::EndFrame(Scene& scene) {
    if (!out_) return;
    const uint64_t frame = scene.Time().frame;
    for (const Input::Event& e : frameEvents_) {
        // Keys store their name, quit and blur store nothing more, and the other kinds store a
        // position.
        out_ << R"({"f": )" << frame << R"(, "e": ")" << KindName(e.kind) << '"';
        if (e.kind == Input::Event::Kind::KeyDown || e.kind == Input::Event::Kind::KeyUp)
            out_ << R"(, "key": )" << nlohmann::json(e.key).dump();
        else if (e.kind != Input::Event::Kind::Quit && e.kind != Input::Event::Kind::LostFocus)
            out_ << R"(, "x": )" << Exact(e.position.x) << R"(, "y": )" << Exact(e.position.y);
        out_ << "}\n";
    }
    frameEvents_.clear();
    // Comes after the events and marks the frame as complete; Load drops a final frame that lacks
    // it.
    out_ << R"({"f": )" << frame << R"(, "dt": )" << Exact(scene.Time().frameDelta) << "}\n";
    // Out to the file as the frame ends: a game killed later loses nothing of it.
    out_.flush();
    // Reported once, since the failed stream makes later calls return at the top. The current
    // frame did not get through, hence frame - 1.
    if (!out_)
        Log::Error("The recording " + EchoText(file_.string(), 200) +
                   " cannot be written on; it ends at frame " + std::to_string(frame - 1));
}

std::optional<Recording> Recording::Load(const std::filesystem::path& file, std::string& error) {
    const std::string name = EchoText(file.string(), 200);
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        error = name + ": is a folder, not a recording";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = name + ": cannot be read";
        return std::nullopt;
    }
    Recording r;
    std::vector<bool> timed;  // whether each frame has its "dt" line
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        // With exceptions switched off, bad text yields a discarded value, which is tested below.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        auto fail = [&](const std::string& why) {
            error = name + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (j.is_discarded() || !j.is_object()) {
            // The recorder ends every line; a last one without its end was
            // being written when the game was killed.
            if (header && in.eof()) {
                // getline sets eof here only when the text ran out before a line end, so a broken
                // line that does have its end is still an error.
                Log::Warning(
                    name + ":" + std::to_string(number) +
                    ": the last line is cut short (the game stopped while writing it); it is left out");
                break;
            }
            return fail("not a JSON object");
        }
        if (!header) {
            if (!j.contains("recording") || !j.contains("seed") || !j["seed"].is_number_unsigned())
                return fail("not a Hordefall recording");
            // Only the layout number has to match; the game version in the header is not compared.
            if (!j["recording"].is_number_integer() || j["recording"].get<int64_t>() != kRecordingVersion)
                return fail("a recording of layout " + EchoText(j["recording"].dump()) +
                            "; this game reads layout " + std::to_string(kRecordingVersion));
            if (j.contains("adverts") && !j["adverts"].is_boolean())
                return fail("\"adverts\" must be true or false");
            r.seed = j["seed"].get<uint64_t>();
            // A header without "adverts" counts as false.
            r.adverts = j.value("adverts", false);
            header = true;
            continue;
        }
        const bool event = j.contains("e");
        // Frame 0 is accepted for events only and is moved to frame 1 below; a "dt" line must be
        // numbered from 1.
        if (!j.contains("f") || !j["f"].is_number_unsigned() || (j["f"].get<uint64_t>() == 0 && !event))
            return fail("needs a frame number \"f\"");
        // Earlier recorders numbered the events of the first frame 0.
        const auto f = std::max<uint64_t>(j["f"].get<uint64_t>(), 1);
        // About 46 hours at 60 frames a second.
        if (f > 10'000'000) return fail("frame number out of range");
        // The recorder writes every frame's line; a jump means lines are
        // missing, and would otherwise make a few bytes allocate millions of frames.
        if (f > r.frames.size() + 1)
            return fail("frame " + std::to_string(f) + " follows frame " + std::to_string(r.frames.size()) +
                        ": lines are missing");
        if (r.frames.size() < f) {
            // Checked each time a new frame opens, so only the last frame can still lack its time
            // when the loop ends.
            if (!r.frames.empty() && !timed.back())
                return fail("frame " + std::to_string(r.frames.size()) + " has no \"dt\" line");
            r.frames.resize(f);
            timed.resize(f, false);
        }
        Frame& frame = r.frames[f - 1];
        if (j.contains("dt")) {
            if (!j["dt"].is_number()) return fail("\"dt\" must be a number");
            const double dt = j["dt"].get<double>();
            // Negated so that a value which fails to compare is refused too.
            if (!(dt >= 0.0 && dt <= kMaxFrameSeconds))
                return fail("\"dt\" must be from 0 to 100000 seconds, got " + EchoText(j["dt"].dump()));
            frame.dt = dt;
            timed[f - 1] = true;
        } else if (event && j["e"].is_string()) {
            const auto kind = KindOf(j["e"].get<std::string>());
            if (!kind) return fail("unknown event \"" + EchoText(j["e"].get<std::string>()) + "\"");
            // A value of the wrong type is a damaged file, not a crash.
            auto coordinate = [&j](const char* name, float& out) {
                // A missing coordinate keeps its 0, which is how key, quit and blur lines load.
                if (!j.contains(name)) return true;
                const auto& v = j[name];
                if (!v.is_number() || !(std::fabs(v.get<double>()) <= 1e9)) return false;
                out = static_cast<float>(v.get<double>());
                return true;
            };
            Input::Event e{*kind, {0.0f, 0.0f}, {}};
            if (!coordinate("x", e.position.x) || !coordinate("y", e.position.y))
                return fail("\"x\" and \"y\" must be numbers");
            if (j.contains("key")) {
                if (!j["key"].is_string()) return fail("\"key\" must be a text");
                e.key = j["key"].get<std::string>();
            }
            frame.events.push_back(std::move(e));
        } else {
            return fail("neither an event nor a frame");
        }
    }
    if (!header) {
        error = name + ": empty, not a recording";
        return std::nullopt;
    }
    // Removing one frame is enough, as the earlier ones were checked when their successor opened.
    // A file with just a header loads as a recording of no frames.
    if (!timed.empty() && !timed.back()) {
        // The events of a frame that never ended (the game was killed in it).
        Log::Warning(name + ": frame " + std::to_string(r.frames.size()) +
                     " was not finished when the recording stopped; it is left out");
        r.frames.pop_back();
    }
    return r;
}

void ReplaySource::BeginFrame(Scene& scene) {
    const uint64_t f = scene.Time().frame;
    // Outside the recorded range nothing is injected; the test also keeps f - 1 from wrapping
    // round at 0.
    if (f == 0 || f > recording_.frames.size()) return;
    for (const Input::Event& e : recording_.frames[f - 1].events)
        if (e.kind != Input::Event::Kind::Quit) input_.InjectEvent(e);  // the replay ends with its frames
}

// Passes on only the time steps; the events arrive through BeginFrame, so the scene's frame
// counter must run as it did while recording.
uint64_t ReplaySource::Run(Scene& scene, const Recording& recording) {
    uint64_t ran = 0;
    for (const Recording::Frame& frame : recording.frames) {
        // Tested between frames, so a frame is never cut in half; the count returned is then lower
        // than the number recorded.
        if (Runner::QuitRequested()) break;  // SIGINT or SIGTERM: the last frame run is committed
        scene.RunFrame(frame.dt);
        ++ran;
    }
    return ran;
}

}  // namespace engine
