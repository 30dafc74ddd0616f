// The state dump: one JSON document of everything a test or a bug report
// wants to see — frame and game time, the store, and every object with its
// components' fields (engine components list their visible state as fields).
// Keys keep a fixed order and floats are rounded to six decimals, so two runs
// that behave the same produce byte-identical dumps. Format: docs/state-dump.md.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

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
// A float as dumped: rounded as above, and NaN or infinity (which JSON cannot
// hold) as the text "NaN", "Infinity" or "-Infinity", never as a number.
OrderedJson DumpFloat(double value);
// `bytes` with every sequence that is not valid UTF-8 replaced by U+FFFD, so
// that any stored text can be written as JSON.
std::string ValidUtf8(std::string_view bytes);

}  // namespace engine
