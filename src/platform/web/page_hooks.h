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
