/*
 * Tallies kills in a map keyed by the killer's name, with a read that never inserts.
 */
#include "battle/kill_ledger.h"

#include "shared/counter.h"

namespace game {

void KillLedger::Record(const engine::SceneObject& killer) {
    constexpr std::string_view kClone = "(Clone)";
    std::string_view name = killer.Name();
    if (name.ends_with(kClone)) name.remove_suffix(kClone.size());
    auto it = kills_.find(name);
    // The key string is built only for a killer's first kill; later lookups use the view.
    if (it == kills_.end()) it = kills_.emplace(std::string(name), 0).first;
    it->second = CountUp(it->second);
}

int KillLedger::Kills(std::string_view killer) const {
    const auto it = kills_.find(killer);
    return it == kills_.end() ? 0 : it->second;
}

}  // namespace game
