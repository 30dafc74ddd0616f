// The state dump: one JSON document of everything a test or a bug report
// wants to see — frame and game time, the store, and every object with its
// components' fields (engine components list their visible state as fields).
// Keys keep a fixed order and floats are rounded to six decimals, so two runs
// that behave the same produce byte-identical dumps. Format: docs/state-dump.md.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Scene;
class SceneObject;
class Component;

using OrderedJson = nlohmann::ordered_json;

OrderedJson DumpState(Scene& scene);
OrderedJson DumpObject(const SceneObject& object);
OrderedJson DumpFields(Component& component);
// Rounds for dumps: six decimals, and no negative zero.
double DumpNumber(float value);
double DumpNumber(double value);

}  // namespace engine
