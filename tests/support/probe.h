// A component that writes every hook it receives into a shared journal, so
// tests can compare the order of calls with what the frame loop promises.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace test {

using Journal = std::vector<std::string>;

// Where probes write unless told otherwise; clones of a probe write here too.
inline Journal* g_journal = nullptr;

class Probe : public engine::Component {
    HF_COMPONENT(Probe)
public:
    Probe() = default;
    explicit Probe(std::string l) : label(std::move(l)) {}

    std::string label = "probe";
    Journal* journal = g_journal;
    int frames = 0;
    bool notePhysics = false;  // physics steps are noisy; tests about them turn this on
    // Optional reactions, run inside the hook of the same name.
    std::function<void(Probe&)> onFirstFrame, onFrame, onAfterFrame, onEnable;

    void Fields(engine::FieldVisitor& f) override { f("label", label); }

    using engine::Component::StartRoutine;

protected:
    void OnCreate() override { Note("create"); }
    void OnEnable() override {
        Note("enable");
        if (onEnable) onEnable(*this);
    }
    void OnDisable() override { Note("disable"); }
    void OnFirstFrame() override {
        Note("first");
        if (onFirstFrame) onFirstFrame(*this);
    }
    void OnFrame() override {
        ++frames;
        Note("frame");
        if (onFrame) onFrame(*this);
    }
    void OnAfterFrame() override {
        Note("after");
        if (onAfterFrame) onAfterFrame(*this);
    }
    void OnPhysicsStep() override {
        if (notePhysics) Note("physics");
    }
    void OnTriggerEnter(const engine::Contact& c) override { Note("trigger:" + c.otherTag); }
    void OnDestroy() override { Note("destroy"); }

public:
    void Note(const std::string& what) {
        if (journal) journal->push_back(label + "." + what);
    }
};

inline Probe& AddProbe(engine::SceneObject& o, const std::string& label) {
    return o.Add<Probe>(label);
}

// Journal entries that start with a prefix, in order.
inline Journal Only(const Journal& j, const std::string& prefix) {
    Journal out;
    for (const auto& e : j)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

// Frames of a fixed length, as tests and scripted runs use.
inline void RunFrames(engine::Scene& s, int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) s.RunFrame(dt);
}

// Frames of `dt` until game time has moved on by `seconds` (at least one frame),
// with the same slack as the routines' deadlines.
inline void RunSeconds(engine::Scene& s, double seconds, double dt) {
    const double until = s.Time().time + seconds;
    do s.RunFrame(dt);
    while (s.Time().time + 1e-7 < until);
}

}  // namespace test
