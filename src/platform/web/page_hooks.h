// What the page (and its browser tests) can ask the running game: the stored
// values as JSON, and whether they reach the browser's storage.
#pragma once

namespace engine {

class Prefs;

// `store` must outlive the page's calls (main's store does: the page never
// leaves main).
void ExposeStoreToPage(const Prefs* store);

}  // namespace engine
