/*
 * Describes the game's stored keys as a table and leaves the checking and mending to the store's
 * Repair.
 */
#include "shared/stored_keys.h"

#include "platform/store/prefs.h"

namespace game {

void RepairStoredValues(engine::Prefs& store) {
    using Type = engine::Prefs::Value::Type;
    // Each row gives the key, the type it must hold and a flag that is set for the integer
    // counters only.
    store.Repair({
        {"coins", Type::Int, true},
        {"gems", Type::Int, true},
        {"flash", Type::Int, true},
        {"currentScore", Type::Int, true},
        {"CurrentKilled", Type::Int, true},
        {"CurrentCurrency", Type::Int, true},
        {"Score", Type::Float, false},
        {"CheckEvolve", Type::String, false},
    });
}

}  // namespace game
