/*
 * Writes input events and frame durations as JSON lines, and turns such a file back into frames
 * that can be run again. While recording, a listener on the input writes each event under the
 * current frame number, and EndFrame adds the frame's duration. Load checks the lines and groups
 * them by frame number. On replay, Run drives the scene with the stored durations, while
 * BeginFrame injects the events of the frame the scene's counter has reached.
 */
#include "platform/replay.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace engine {
namespace {

const char* KindName(Input::Event::Kind k) {
    switch (k) {
        case Input::Event::Kind::PointerDown: return "down";
        case Input::Event::Kind::PointerMove: return "move";
        case Input::Event::Kind::PointerUp: return "up";
        case Input::Event::Kind::KeyDown: return "keydown";
        case Input::Event::Kind::KeyUp: return "keyup";
        case Input::Event::Kind::Quit: return "quit";
        case Input::Event::Kind::Resize: return "resize";
        case Input::Event::Kind::LostFocus: return "blur";
        case Input::Event::Kind::Stick: return "stick";
        case Input::Event::Kind::SecondDown: return "down2";
        case Input::Event::Kind::SecondUp: return "up2";
    }
    return "?";
}

// Reverses KindName by trying each listed kind. A new kind has to be added to this list as well as
// to the switch, or Load rejects its lines as an unknown event.
std::optional<Input::Event::Kind> KindOf(const std::string& name) {
    using K = Input::Event::Kind;
    for (K k : {K::PointerDown, K::PointerMove, K::PointerUp, K::KeyDown, K::KeyUp, K::Quit, K::Resize, K::LostFocus, K::Stick,
                K::SecondDown, K::SecondUp})
        if (name == KindName(k)) return k;
    return std::nullopt;
}

// Shortest text that reads back as the same double (or float).
std::string Exact(double v) {
    char text[40];
    // 17 significant digits are enough to restore a double exactly. The longest results, such as
    // -1.2345678901234567e-308, take 24 characters, so the buffer has room.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

}  // namespace

InputRecorder::InputRecorder(Input& input, uint64_t seed, const std::filesystem::path& file)
    : input_(input), out_(file, std::ios::binary | std::ios::trunc) {
    if (!out_) {
        Log::Error("Cannot write the recording " + file.string());
        // No listener is set in this case, so no events are written, and Ok() reports the failure.
        return;
    }
    out_ << R"({"recording": 1, "version": ")" HF_VERSION R"(", "seed": )" << seed << "}\n";
    input_.SetEventListener([this](const Input::Event& e) {
        out_ << R"({"f": )" << frame_ << R"(, "e": ")" << KindName(e.kind) << '"';
        // Key events carry the key, quit and blur carry nothing more, and the remaining kinds
        // carry a position. dump() quotes and escapes the key text.
        if (e.kind == Input::Event::Kind::KeyDown || e.kind == Input::Event::Kind::KeyUp)
            out_ << R"(, "key": )" << nlohmann::json(e.key).dump();
        else if (e.kind != Input::Event::Kind::Quit && e.kind != Input::Event::Kind::LostFocus)
            out_ << R"(, "x": )" << Exact(e.position.x) << R"(, "y": )" << Exact(e.position.y);
        out_ << "}\n";
    });
}

InputRecorder::~InputRecorder() {
    // The listener captures this, so it must be detached before out_ and frame_ are gone.
    input_.SetEventListener(nullptr);
    out_.flush();
}

void InputRecorder::EndFrame(Scene& scene) {
    // Events that come in between frames belong to the next one.
    frame_ = scene.Time().frame + 1;
    if (out_) out_ << R"({"f": )" << scene.Time().frame << R"(, "dt": )" << Exact(scene.Time().frameDelta) << "}\n";
}

std::optional<Recording> Recording::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    Recording r;
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        // With exceptions turned off, bad JSON comes back as a discarded value, which is tested
        // below.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        auto fail = [&](const std::string& why) {
            error = file.string() + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
        if (!header) {
            // j is const, and indexing a const object by a missing key is undefined, so contains()
            // has to come before each lookup.
            if (!j.contains("recording") || !j.contains("seed") || !j["seed"].is_number_unsigned())
                return fail("not a Hordefall recording");
            r.seed = j["seed"].get<uint64_t>();
            header = true;
            continue;
        }
        // Frame 0 is refused because frames[f - 1] below would wrap around.
        if (!j.contains("f") || !j["f"].is_number_unsigned() || j["f"].get<uint64_t>() == 0)
            return fail("needs a frame number \"f\"");
        const auto f = j["f"].get<uint64_t>();
        if (f > 10'000'000) return fail("frame number out of range");
        // The recorder writes every frame's line; a jump means lines are
        // missing, and would otherwise make a few bytes allocate millions of frames.
        if (f > r.frames.size() + 1) return fail("frame " + std::to_string(f) + " follows frame " +
                                                 std::to_string(r.frames.size()) + ": lines are missing");
        // f is now at most one past the end: with 11 frames stored, 12 appends a frame, while 12
        // or less with 12 stored reuses an existing one.
        if (r.frames.size() < f) r.frames.resize(f);
        Frame& frame = r.frames[f - 1];
        if (j.contains("dt")) {
            if (!j["dt"].is_number()) return fail("\"dt\" must be a number");
            frame.dt = j["dt"].get<double>();
        } else if (j.contains("e") && j["e"].is_string()) {
            const auto kind = KindOf(j["e"].get<std::string>());
            if (!kind) return fail("unknown event \"" + j["e"].get<std::string>() + "\"");
            // A value of the wrong type is a damaged file, not a crash.
            auto coordinate = [&j](const char* name, float& out) {
                if (!j.contains(name)) return true;
                const auto& v = j[name];
                // The negated comparison also refuses NaN, which a plain "> 1e9" test would let
                // through. The limit keeps the cast to float in range.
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
        error = file.string() + ": empty, not a recording";
        return std::nullopt;
    }
    return r;
}

void ReplaySource::BeginFrame(Scene& scene) {
    const uint64_t f = scene.Time().frame;
    // Frame 12 reads frames[11]. Past the last recorded frame nothing is injected.
    if (f == 0 || f > recording_.frames.size()) return;
    for (const Input::Event& e : recording_.frames[f - 1].events)
        if (e.kind != Input::Event::Kind::Quit) input_.InjectEvent(e);  // the replay ends with its frames
}

// Passes on durations only; the events arrive through a ReplaySource added to the scene. Frames
// are matched by the scene's own counter, so the scene should not have run any frames before.
void ReplaySource::Run(Scene& scene, const Recording& recording) {
    for (const Recording::Frame& frame : recording.frames) scene.RunFrame(frame.dt);
}

}  // namespace engine
