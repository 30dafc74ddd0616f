// The keys the game keeps in the persistent store, with what each must hold.
#pragma once

namespace engine {
class Prefs;
}

namespace game {

// Mends what the store holds for the game's keys before anything reads them:
// counters stored as text or as whole floats are converted, negative
// counters reset to 0 (each logged naming its key).
void RepairStoredValues(engine::Prefs& store);

}  // namespace game
