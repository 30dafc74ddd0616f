// Module web (floor 5): the page's hooks and the standard-library gaps of the
// web build. It includes the floors below it.
// Who may include whom: CONVENTIONS.md; tools/check_includes.py checks it.
//
// What the page (and its browser tests) can ask the running game: the stored
// values as JSON, and where a named object is (to touch a button by name, or
// to see the soldier move); and what the page tells it (hidden from sight).
#pragma once

namespace engine {

class Prefs;
class Scene;

// `store` must outlive the page's calls (main's store does: the page never
// leaves main).
void ExposeStoreToPage(const Prefs* store);
void ExposeSceneToPage(const Scene* scene);

}  // namespace engine
