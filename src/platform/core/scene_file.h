// Scenes and templates as JSON files, bound through the components' Fields.
//
//   {
//     "templates": [ { "name": "Zombie", "tag": "Enemy", "components": [...], "children": [...] } ],
//     "objects":   [ { "name": "GameManager", "position": [0, 0],
//                      "components": [ { "component": "GameManager", "SpeedEnemy": 2.5,
//                                        "HealthBar": "Canvas/Battle/Health" } ] } ]
//   }
//
// Object keys: name, tag, active, position ([x, y] or [x, y, z]), rotation
// (degrees), scale, components, children. A component lists its type under
// "component", optionally "enabled", and its fields by name. Values: numbers,
// booleans, strings, [x, y(, z)] vectors, colours as [r, g, b(, a)] or
// "#RRGGBB(AA)", lists as arrays, nested groups as objects. References are
// strings: "Path/From/Root" (a live object), "@Template/Child" (a template),
// "Path#Type" for a given component type (without it, the first component
// the field accepts), "kind:name" for assets ("sprite:zombie"), or null.
//
// A malformed file fails as a whole with its path and the JSON pointer of
// the bad value; nothing of it is left in the scene.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"

namespace engine {

class Scene;
class SceneObject;

// Component types by name, for scene files.
class ComponentTypes {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static void Register(std::string_view name, Factory factory);
    template <class T>
    static void Register() {
        Register(T::kTypeName, [] { return std::make_unique<T>(); });
    }
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
};

// Finds an asset by kind and name ("sprite", "zombie"); nullptr when missing.
using AssetResolver = std::function<Object*(std::string_view kind, std::string_view name)>;

class SceneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LoadedScene {
    std::vector<SceneObject*> templates;
    std::vector<SceneObject*> objects;
};

LoadedScene LoadSceneFile(Scene& scene, const std::filesystem::path& path, const AssetResolver& assets = {});
// Every *.json file of a folder, in the order of their names (so a file can
// refer to templates of the files before it). A bad file stops the loading.
LoadedScene LoadSceneFolder(Scene& scene, const std::filesystem::path& folder,
                            const AssetResolver& assets = {});
LoadedScene LoadSceneJson(Scene& scene, const nlohmann::json& document, const std::string& source,
                          const AssetResolver& assets = {});

}  // namespace engine
